// demotool clip FILE [--frame N] [--raw OUT]: open a video clip as the demo
// does; print "WIDTH HEIGHT FRAMES MS_PER_FRAME"; optionally write frame N.
#include "command.h"
#include "image_output.h"

#include "image/clip.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* USAGE = "clip FILE [--frame N] [--raw OUT]";

int usage_error(const std::string& what) { return demotool_usage_error("clip", what); }

// The clip's state lives in the clip_* globals that clip_open fills, so the decoder, size and
// frame count are read from there and not from the returned image. After a successful open, later
// failures only set status, and one exit path closes the clip and releases the image.
int run(int argc, char** argv)
{
    const char* file = nullptr;
    const char* raw = nullptr;
    long frame = 0;
    bool frame_given = false;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        // A value given as a separate argument moves i past it, so the loop's own ++i lands on the
        // next unread argument.
        if (take_option(argc, argv, &i, "--raw", &value)) {
            if (!value)
                return usage_error("--raw needs a file name");
            raw = value;
        } else if (take_option(argc, argv, &i, "--frame", &value)) {
            char* end = nullptr;
            errno = 0;
            frame = value ? std::strtol(value, &end, 10) : 0;
            // The order matters: end stays null when the value is missing, so it is read only once
            // value is known to be set. An empty value needs its own test because strtol turns it
            // into 0 with nothing left over. The INT_MAX bound keeps the later cast to int exact.
            if (!value || *value == '\0' || *end != '\0' || errno || frame < 0 || frame > INT_MAX)
                return usage_error("--frame needs a frame number (0 or more)");
            frame_given = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage_error("unknown option");
        } else if (file) {
            return usage_error("one FILE only");
        } else {
            file = argv[i];
        }
    }
    if (!file)
        return usage_error("missing FILE");

    gtex img = clip_open(file);
    if (clip_decoder == nullptr) {
        std::fprintf(stderr, "%s: %s\n", file, avi_last_error());
        clip_close();
        gtex_release(img);
        return EXIT_BAD_INPUT;
    }
    std::printf("%d %d %d %d\n", clip_width, clip_height, clip_frame_total, clip_ms_per_frame);
    std::fflush(stdout);
    int status = 0;
    // --frame without --raw still decodes the frame, which checks it without writing anything.
    if (raw || frame_given) {
        // Frames count from 0, so a clip of 100 frames takes 0 to 99.
        if (frame >= clip_frame_total) {
            status = usage_error("frame " + std::to_string(frame) + " is out of range: the clip has " +
                                 std::to_string(clip_frame_total) + " frames");
        } else if (!clip_frame(img, static_cast<int>(frame))) {
            std::fprintf(stderr, "%s: frame %ld cannot be decoded\n", file, frame);
            status = EXIT_BAD_INPUT;
        } else if (raw && !write_raw_pixels(raw, img.pixels, img.width, img.height)) {
            status = EXIT_BAD_INPUT;
        }
    }
    clip_close();
    gtex_release(img);
    return status;
}

demotool_register reg{{"clip", USAGE,
                       "Opens a video clip as the demo does and prints WIDTH HEIGHT FRAMES MS_PER_FRAME.\n"
                       "--raw OUT writes frame N (--frame, default 0) as the demo shows it: 4 bytes a pixel\n"
                       "(B, G, R, top byte), no header.\n",
                       run}};

} // namespace
