// A tracker module made from any bytes in memory, played for a moment on the
// silent sink.
#include "platform/bass.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BASS_Init(BASS_DEVICE_NONE, BASS_RATE, BASS_DEVICE_STEREO, nullptr);
    if (uint32_t module = BASS_MusicLoad(true, data, 0, static_cast<uint32_t>(size), BASS_MUSIC_RAMP | BASS_LOOP)) {
        BASS_MusicPlay(module);
        bass_pump(nullptr, 4096);
    }
    BASS_Free();
    return 0;
}
