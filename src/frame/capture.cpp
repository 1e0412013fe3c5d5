#include "frame/capture.h"

#include "platform/bass.h"
#include "platform/video_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {

constexpr int CAPTURE_WIDTH = 512;
constexpr int CAPTURE_HEIGHT = 384;

void say(const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
}

void progress(const capture& c, bool last)
{
    const double t = c.start + static_cast<double>(c.frames) / c.fps;
    std::fprintf(stderr, "\rcapture: %s: %.1f s of %.1f s, %lld frames%s", c.path.c_str(), t, c.show_end,
                 static_cast<long long>(c.frames), last ? "\n" : "");
    std::fflush(stderr);
}

} // namespace

bool capture_open(capture& c, const std::string& path, double fps, double start, double show_end)
{
    c = capture{};
    c.path = path;
    c.fps = fps;
    c.start = start;
    c.show_end = show_end;
    std::string error;
    c.writer = video_writer_open(path.c_str(), CAPTURE_WIDTH, CAPTURE_HEIGHT, fps, BASS_RATE, error);
    if (!c.writer) {
        say(error);
        return false;
    }
    return true;
}

void capture_frame(capture& c, const uint32_t* pixels)
{
    if (c.failed || !c.writer)
        return;
    std::string error;
    // Sound up to the end of this frame: frames/fps seconds, rounded to whole
    // sample frames from the start, so the rounding never adds up.
    const uint64_t until = static_cast<uint64_t>(std::llround(static_cast<double>(c.frames + 1) * BASS_RATE / c.fps));
    const uint32_t n = static_cast<uint32_t>(until - c.audio_frames);
    c.scratch.assign(static_cast<size_t>(n) * BASS_CHANNELS, 0);
    if (n > 0 && !bass_pump(c.scratch.data(), n))
        c.scratch.assign(static_cast<size_t>(n) * BASS_CHANNELS, 0); // no music up: silence
    if (!video_writer_frame(c.writer, pixels, error) || !video_writer_audio(c.writer, c.scratch.data(), n, error)) {
        if (c.frames > 0)
            std::fputc('\n', stderr);
        say(error);
        c.failed = true;
        return;
    }
    c.frames += 1;
    c.audio_frames = until;
    const int64_t every = std::max<int64_t>(1, std::llround(c.fps));
    if (c.frames % every == 0)
        progress(c, false);
}

bool capture_close(capture& c)
{
    if (!c.writer)
        return false;
    std::string error;
    const bool ok = video_writer_close(c.writer, error) && !c.failed;
    c.writer = nullptr;
    if (!c.failed) {
        if (ok) {
            progress(c, true);
        } else {
            if (c.frames > 0)
                std::fputc('\n', stderr);
            say(error);
        }
    }
    return ok;
}
