/*
 * Keeps the demo time as an origin plus the counter ticks since perf_start. timer_start or
 * timer_jump must run before timer_update, which divides by the frequency they read.
 */
#include "frame/demo_clock.h"

#include "platform/system.h"

int64_t perf_frequency = 0;
int64_t perf_start = 0;
int64_t clock_start = 0;
float demo_time = 0.0f;
float previous_time = 0.0f;
float frame_delta = 0.0f;
int32_t frame_count = 0;
double timer_origin = 0.0;

void timer_start()
{
    QueryPerformanceFrequency(&perf_frequency);
    QueryPerformanceCounter(&perf_start);
    clock_start = system_clock_ms();
    timer_origin = 0.0;
}

void timer_start_at(double seconds)
{
    timer_start();
    // Set after timer_start, which resets the origin to 0.
    timer_origin = seconds;
    demo_time = previous_time = static_cast<float>(seconds);
    frame_delta = 0.0f;
}

void timer_update()
{
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    previous_time = demo_time;
    // In double, then stored as float: the float is what every window compares.
    demo_time = static_cast<float>(timer_origin +
                                   static_cast<double>(now - perf_start) / static_cast<double>(perf_frequency));
    frame_count += 1;
    frame_delta = demo_time - previous_time;
}

void timer_jump(int64_t ticks)
{
    int64_t now = 0;
    QueryPerformanceFrequency(&perf_frequency);
    QueryPerformanceCounter(&now);
    // Moves the start back instead of adding an offset: at 1000 ticks per second, 5000 ticks make
    // the clock read 5.0 now and run on from there. frame_count and clock_start are left alone.
    perf_start = now - ticks;
    timer_origin = 0.0;
    demo_time = previous_time = static_cast<float>(static_cast<double>(ticks) / static_cast<double>(perf_frequency));
    frame_delta = 0.0f;
}
