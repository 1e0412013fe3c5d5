// The video clip on any file, through the path the clip code takes: open, the
// first frames in order as the demo reads them, then a jump to the last frame
// and back to the first.
#include "fuzz_support.h"
#include "image/clip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gtex frame = clip_open(fuzz_scratch_file(data, size, ".avi"));
    const int shown = std::min(clip_frame_total, 8);
    for (int i = 0; i < shown; ++i)
        clip_frame(frame, i);
    if (clip_frame_total > 0) {
        clip_frame(frame, clip_frame_total - 1);
        clip_frame(frame, 0);
    }
    clip_close();
    gtex_release(frame);
    return 0;
}
