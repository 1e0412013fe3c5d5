#include "platform/system.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <thread>

namespace {

constexpr int64_t NANOS = 1000000000;

double virtual_fps = 0.0;
int64_t virtual_frame = 0;
bool windowed = false;

int64_t monotonic_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NANOS + ts.tv_nsec;
}

// Nanoseconds of the current virtual frame: frame / fps, exact in integers.
int64_t virtual_ns()
{
    return static_cast<int64_t>(static_cast<double>(virtual_frame) * NANOS / virtual_fps);
}

} // namespace

bool QueryPerformanceCounter(int64_t* count)
{
    *count = virtual_fps > 0 ? virtual_ns() : monotonic_ns();
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = NANOS;
    return true;
}

uint32_t GetTickCount()
{
    int64_t ns = virtual_fps > 0 ? virtual_ns() : monotonic_ns();
    return static_cast<uint32_t>(ns / 1000000);
}

void Sleep(uint32_t milliseconds)
{
    if (virtual_fps > 0)
        return; // virtual time only moves with shown frames
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int MessageBoxA(void*, const char* text, const char* caption, unsigned)
{
    if (windowed && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return 1;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

void system_set_virtual_fps(double fps)
{
    virtual_fps = fps > 0 ? fps : 0.0;
    virtual_frame = 0;
}

bool system_virtual_clock() { return virtual_fps > 0; }

void system_advance_frame() { ++virtual_frame; }

void system_set_windowed(bool on) { windowed = on; }
