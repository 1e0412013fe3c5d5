#include "platform/system.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace {

constexpr int64_t NANOS = 1000000000;
// Counter ticks per virtual frame; the virtual frequency is fps * this.
constexpr int64_t VIRTUAL_TICKS_PER_FRAME = 1000;

int64_t virtual_frequency = 0; // 0: real clock
int64_t virtual_ticks = 0;     // the virtual counter: 1000 per shown frame, plus the time slept
// What the message boxes are about, and the last subject a line was shown for.
std::string message_subject, shown_subject;
// A held clock (system_hold_clock): the real clock reads less the time held.
bool held = false;
int64_t held_since_ns = 0;
int64_t held_total_ns = 0;

int64_t wall_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NANOS + ts.tv_nsec;
}

int64_t monotonic_ns() { return (held ? held_since_ns : wall_ns()) - held_total_ns; }

// The reference of system_clock_ms: taken when the program is loaded.
const int64_t process_start_ns = wall_ns();

// Milliseconds of the virtual counter, truncated: frame * 1000 / fps without sleeps.
int64_t virtual_ms()
{
    return virtual_ticks * 1000 / virtual_frequency;
}

} // namespace

bool QueryPerformanceCounter(int64_t* count)
{
    *count = virtual_frequency > 0 ? virtual_ticks : monotonic_ns();
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = virtual_frequency > 0 ? virtual_frequency : NANOS;
    return true;
}

uint32_t GetTickCount()
{
    const int64_t ms = virtual_frequency > 0 ? virtual_ms() : monotonic_ns() / 1000000;
    return static_cast<uint32_t>(ms);
}

int64_t system_clock_ms()
{
    if (virtual_frequency > 0)
        return virtual_ms();
    return (monotonic_ns() - process_start_ns) / 1000000;
}

void Sleep(uint32_t milliseconds)
{
    if (virtual_frequency > 0) {
        // The time slept passes on the virtual clock too (rounded to whole
        // counter ticks), so what follows a pause happens at the demo time it
        // has in a live run.
        virtual_ticks += system_sleep_ticks(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int MessageBoxA(void*, const char* text, const char* caption, unsigned)
{
    // Every message box of the show is about a failure it survives (no sound
    // device, a missing music file, the clip): one line, never a dialog that
    // would stop the picture while the clock runs on.
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    if (message_subject.empty()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return 1;
    }
    if (message_subject != shown_subject) {
        shown_subject = message_subject;
        std::fprintf(stderr, "%s: %s: %s\n", caption, text, message_subject.c_str());
    }
    return 1;
}

void system_set_message_subject(const std::string& subject) { message_subject = subject; }

void system_set_virtual_fps(double fps)
{
    // A rate whose frequency would round to nothing (or is not a number) is off.
    const double frequency = fps * VIRTUAL_TICKS_PER_FRAME;
    virtual_frequency = std::isfinite(frequency) && frequency >= 1.0 && frequency < 1e15
                            ? static_cast<int64_t>(std::llround(frequency))
                            : 0;
    virtual_ticks = 0;
}

bool system_virtual_clock() { return virtual_frequency > 0; }

void system_advance_frame()
{
    if (!held)
        virtual_ticks += VIRTUAL_TICKS_PER_FRAME;
}

void system_hold_clock(bool hold)
{
    if (hold == held)
        return;
    if (hold)
        held_since_ns = wall_ns();
    else
        held_total_ns += wall_ns() - held_since_ns;
    held = hold;
}

bool system_clock_held() { return held; }

void system_set_virtual_ticks(int64_t ticks)
{
    if (virtual_frequency > 0)
        virtual_ticks = ticks;
}

int64_t system_sleep_ticks(uint32_t milliseconds)
{
    // As Sleep moves the clock on (rounded to whole counter ticks).
    if (virtual_frequency > 0)
        return (static_cast<int64_t>(milliseconds) * virtual_frequency + 500) / 1000;
    return static_cast<int64_t>(milliseconds) * (NANOS / 1000);
}

int64_t system_virtual_frame() { return virtual_ticks / VIRTUAL_TICKS_PER_FRAME; }
