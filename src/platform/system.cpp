#include "platform/system.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

constexpr int64_t NANOS = 1000000000;
// Counter ticks per virtual frame; the virtual frequency is fps * this.
constexpr int64_t VIRTUAL_TICKS_PER_FRAME = 1000;

int64_t virtual_frequency = 0; // 0: real clock
int64_t virtual_frame = 0;
bool windowed = false;
SDL_Window* message_window = nullptr;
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

// Milliseconds of the current virtual frame, truncated: frame * 1000 / fps.
int64_t virtual_ms()
{
    return virtual_frame * VIRTUAL_TICKS_PER_FRAME * 1000 / virtual_frequency;
}

} // namespace

bool QueryPerformanceCounter(int64_t* count)
{
    *count = virtual_frequency > 0 ? virtual_frame * VIRTUAL_TICKS_PER_FRAME : monotonic_ns();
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
    if (virtual_frequency > 0)
        return; // virtual time only moves with shown frames
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int MessageBoxA(void*, const char* text, const char* caption, unsigned)
{
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    if (windowed && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, message_window) == 0)
        return 1;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

void system_set_virtual_fps(double fps)
{
    // A rate whose frequency would round to nothing (or is not a number) is off.
    const double frequency = fps * VIRTUAL_TICKS_PER_FRAME;
    virtual_frequency = std::isfinite(frequency) && frequency >= 1.0 && frequency < 1e15
                            ? static_cast<int64_t>(std::llround(frequency))
                            : 0;
    virtual_frame = 0;
}

bool system_virtual_clock() { return virtual_frequency > 0; }

void system_advance_frame()
{
    if (!held)
        ++virtual_frame;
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
        virtual_frame = ticks / VIRTUAL_TICKS_PER_FRAME;
}

int64_t system_sleep_ticks(uint32_t milliseconds)
{
    // Virtual time only moves with shown frames.
    if (virtual_frequency > 0)
        return 0;
    return static_cast<int64_t>(milliseconds) * (NANOS / 1000);
}

int64_t system_virtual_frame() { return virtual_frame; }

void system_set_windowed(bool on) { windowed = on; }

void system_set_message_window(void* sdl_window) { message_window = static_cast<SDL_Window*>(sdl_window); }
