#include "frame/capture.h"

#include "platform/bass.h"
#include "platform/system.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int CONSOLE_PIXELS = 512 * 384;
// Frames in flight between the frame loop and the worker: enough to ride out
// an encoder's uneven pace (a frame in YUV is 4.5 MB at 1080p, 18 MB at 2160p).
constexpr size_t QUEUE_FRAMES = 4;
// Terminal progress: at most this often, in seconds of wall time.
constexpr double LINE_EVERY = 0.25;

volatile std::sig_atomic_t interrupt_seen = 0;

void on_interrupt(int) { interrupt_seen = 1; }

struct saved_signal {
    int number;
    struct sigaction previous;
};
saved_signal saved[2] = {{SIGINT, {}}, {SIGTERM, {}}};

void catch_interrupts(bool on)
{
    for (saved_signal& s : saved) {
        if (on) {
            struct sigaction a {};
            a.sa_handler = on_interrupt;
            sigemptyset(&a.sa_mask);
            sigaction(s.number, &a, &s.previous);
        } else {
            sigaction(s.number, &s.previous, nullptr);
        }
    }
}

void say(const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
}

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string minutes(double seconds)
{
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

} // namespace

// One frame on its way, unless it repeats the last one: scaled by the frame
// loop into a picture the encoder takes as it is (sharp), or the console image
// for the writer to scale (smooth); and its sound.
struct picture_free {
    void operator()(video_picture* p) const { video_picture_free(p); }
};

struct capture_slot {
    std::unique_ptr<video_picture, picture_free> picture;
    std::vector<uint32_t> image;
    std::vector<int16_t> sound;
    uint32_t sound_frames = 0;
    bool repeat = false;
    bool last = false; // no more frames
};

struct capture_worker {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<capture_slot> queue;
    std::vector<capture_slot> spare; // slots handed back, their buffers kept
    std::atomic<bool> failed{false};
    std::string error;               // the worker's failure, under lock
    std::thread thread;
};

namespace {

// `shown` is the slot of the last new picture, kept by the worker (so the frame
// loop never refills it) for the frames that repeat it.
bool write_slot(capture& c, capture_slot& s, const capture_slot& shown, std::string& error)
{
    bool ok;
    if (s.repeat && shown.picture)
        ok = video_writer_frame_picture(c.writer, shown.picture.get(), error);
    else if (s.repeat)
        ok = video_writer_repeat(c.writer, error);
    else if (c.layout.smooth)
        ok = video_writer_frame(c.writer, s.image.data() + static_cast<size_t>(c.layout.source_row) * 512, error);
    else
        ok = video_writer_frame_picture(c.writer, s.picture.get(), error);
    return ok && video_writer_audio(c.writer, s.sound.data(), s.sound_frames, error);
}

void work(capture& c)
{
    capture_worker& w = *c.worker;
    capture_slot shown;
    for (;;) {
        capture_slot s;
        {
            std::unique_lock<std::mutex> hold(w.lock);
            w.changed.wait(hold, [&] { return !w.queue.empty(); });
            s = std::move(w.queue.front());
            w.queue.pop_front();
        }
        if (s.last)
            return;
        std::string error;
        if (!w.failed && !write_slot(c, s, shown, error)) {
            std::lock_guard<std::mutex> hold(w.lock);
            w.error = error;
            w.failed = true;
        }
        if (!s.repeat && s.picture)
            std::swap(s, shown);
        std::lock_guard<std::mutex> hold(w.lock);
        if (s.picture || !s.image.empty())
            w.spare.push_back(std::move(s));
        w.changed.notify_all();
    }
}

// Hands one frame to the worker, waiting while the queue is full.
void hand_on(capture& c, const uint32_t* image)
{
    capture_worker& w = *c.worker;
    capture_slot s;
    {
        std::unique_lock<std::mutex> hold(w.lock);
        w.changed.wait(hold, [&] { return w.queue.size() < QUEUE_FRAMES; });
        if (image && !w.spare.empty()) {
            s = std::move(w.spare.back());
            w.spare.pop_back();
        }
    }
    s.repeat = image == nullptr;
    s.last = false;
    if (image && c.layout.smooth) {
        s.image.assign(image, image + CONSOLE_PIXELS);
    } else if (image) {
        // Scaled here, straight into the encoder's frame, so the worker's
        // thread is the encoder's alone.
        if (!s.picture)
            s.picture.reset(video_picture_new(c.writer));
        capture_planes planes;
        if (s.picture && video_picture_planes(s.picture.get(), planes.plane, planes.stride)) {
            capture_scale_nearest_into(image, c.layout, c.scale_work, planes);
        } else {
            s.picture.reset();
            s.repeat = true; // out of memory: the picture holds
        }
    }
    // Sound up to the end of this frame: frames/fps seconds, rounded to whole
    // sample frames from the start, so the rounding never adds up.
    const uint64_t until = static_cast<uint64_t>(std::llround(static_cast<double>(c.frames + 1) * BASS_RATE / c.fps));
    s.sound_frames = static_cast<uint32_t>(until - c.audio_frames);
    s.sound.assign(static_cast<size_t>(s.sound_frames) * BASS_CHANNELS, 0);
    if (s.sound_frames > 0 && !bass_pump(s.sound.data(), s.sound_frames))
        std::fill(s.sound.begin(), s.sound.end(), 0); // no music up: silence
    c.frames += 1;
    c.audio_frames = until;
    std::lock_guard<std::mutex> hold(w.lock);
    w.queue.push_back(std::move(s));
    w.changed.notify_all();
}

double video_seconds(const capture& c) { return static_cast<double>(c.frames) / c.fps; }

void progress(capture& c)
{
    if (c.options.quiet)
        return;
    const double t = c.start + video_seconds(c);
    const double total = c.end - c.start;
    const bool bounded = std::isfinite(total) && total > 0;
    const double done = bounded ? std::min(1.0, (t - c.start) / total) : 0.0;
    if (c.terminal) {
        if (c.frames > 1 && seconds_since(c.last_line) < LINE_EVERY)
            return;
    } else {
        // Plain lines: one per tenth of the range (one per 10 s of video when it has no end).
        const double step = bounded ? done * 10 : video_seconds(c) / 10;
        if (step < c.next_tenth)
            return;
        c.next_tenth = static_cast<int>(std::floor(step)) + 1;
    }
    c.last_line = std::chrono::steady_clock::now();
    const double elapsed = seconds_since(c.first_frame);
    const double rate = elapsed > 0 ? static_cast<double>(c.frames) / elapsed : 0;
    char line[512];
    if (bounded)
        std::snprintf(line, sizeof line, "capture: %s: %3.0f%% (%.1f of %.1f s), %.0f fps, %s left",
                      c.options.path.c_str(), done * 100, t, c.end, rate,
                      minutes(done > 0 ? elapsed / done - elapsed : 0).c_str());
    else
        std::snprintf(line, sizeof line, "capture: %s: %.1f s, %.0f fps", c.options.path.c_str(), t, rate);
    if (c.terminal)
        std::fprintf(stderr, "\r%s\033[K", line);
    else
        std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

} // namespace

int64_t capture_max_bitrate(int width, int height)
{
    const double pixels = static_cast<double>(width) * height;
    return std::max<int64_t>(CAPTURE_MIN_BITRATE,
                             std::llround(static_cast<double>(CAPTURE_HD_BITRATE) * pixels / (1920.0 * 1080.0)));
}

capture::capture() = default;
capture::~capture()
{
    if (writer)
        capture_close(*this);
}

bool capture_open(capture& c, const capture_options& options, double fps, double start, double end)
{
    c.options = options;
    c.fps = fps;
    c.start = start;
    c.end = end;
    c.frames = 0;
    c.audio_frames = 0;
    c.next_tenth = 1;
    c.terminal = isatty(fileno(stderr)) == 1;
    std::string error;
    if (!capture_layout_for(options.width, options.height, options.smooth, c.layout, error)) {
        say(options.path + ": " + error);
        return false;
    }
    video_writer_settings s;
    s.width = c.layout.width;
    s.height = c.layout.height;
    s.fps = fps;
    s.audio_rate = BASS_RATE;
    s.audio = options.audio;
    s.crf = options.crf;
    s.preset = options.preset;
    s.max_bitrate = capture_max_bitrate(c.layout.width, c.layout.height);
    if (c.layout.smooth) {
        // The writer scales the picture itself; the sharp path hands it frames in YUV.
        s.source_width = c.layout.source_width;
        s.source_height = c.layout.source_height;
        s.smooth = true;
        s.place_x = c.layout.x;
        s.place_y = c.layout.y;
        s.place_width = c.layout.w;
        s.place_height = c.layout.h;
    }
    c.writer = video_writer_open(options.path.c_str(), s, error);
    if (!c.writer) {
        say(error);
        return false;
    }
    if (!c.layout.smooth)
        capture_yuv_init_work(c.scale_work, c.layout);
    c.worker = std::make_unique<capture_worker>();
    c.worker->thread = std::thread(work, std::ref(c));
    QueryPerformanceCounter(&c.clock_origin);
    interrupt_seen = 0;
    catch_interrupts(true);
    return true;
}

namespace {

// Whole frames of video the clock has moved on by since the capture opened.
int64_t frames_due(const capture& c)
{
    int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return std::llround(static_cast<double>(now - c.clock_origin) * c.fps / static_cast<double>(frequency));
}

} // namespace

void capture_catch_up(capture& c)
{
    if (!c.writer || c.frames == 0)
        return;
    const int64_t due = frames_due(c);
    while (c.frames < due)
        hand_on(c, nullptr);
}

bool capture_frame(capture& c, const uint32_t* console_image)
{
    if (!c.writer || c.worker->failed)
        return false;
    if (c.frames == 0)
        c.first_frame = c.last_line = std::chrono::steady_clock::now();
    // Video time follows the clock: this frame ends where the clock now is, so
    // any whole frames the clock moved on by besides it repeat the last picture.
    const int64_t due = frames_due(c);
    while (c.frames > 0 && c.frames < due - 1)
        hand_on(c, nullptr);
    hand_on(c, console_image);
    progress(c);
    return !c.worker->failed;
}

bool capture_should_stop(const capture& c) { return interrupt_seen != 0 || (c.worker && c.worker->failed); }

bool capture_interrupted() { return interrupt_seen != 0; }

bool capture_close(capture& c)
{
    if (!c.writer)
        return false;
    capture_worker& w = *c.worker;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        capture_slot end;
        end.last = true;
        w.queue.push_back(std::move(end));
        w.changed.notify_all();
    }
    w.thread.join();
    std::string error;
    bool ok = !w.failed;
    if (!ok)
        error = w.error;
    std::string later;
    ok = video_writer_close(c.writer, ok ? error : later) && ok;
    c.writer = nullptr;
    catch_interrupts(false);
    if (c.terminal && !c.options.quiet && c.frames > 0)
        std::fputs("\r\033[K", stderr);
    if (ok && c.frames == 0) {
        // The run ended before its first frame (a show that failed to load):
        // no file rather than an empty one.
        std::remove(c.options.path.c_str());
    } else if (!ok) {
        say(error);
    } else if (!c.options.quiet) {
        const double elapsed = c.frames > 0 ? seconds_since(c.first_frame) : 0;
        std::fprintf(stderr, "capture: %s: %s%lld frames (%.1f to %.1f s) in %.1f s, %.0f fps\n",
                     c.options.path.c_str(), capture_interrupted() ? "interrupted, " : "",
                     static_cast<long long>(c.frames), c.start, c.start + video_seconds(c), elapsed,
                     elapsed > 0 ? static_cast<double>(c.frames) / elapsed : 0.0);
    }
    std::fflush(stderr);
    c.worker.reset();
    return ok;
}
