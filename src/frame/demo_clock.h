// The demo clock: seconds of the high-resolution counter since timer_start,
// the one time base every part compares its windows with.
// timer_start once, when the music starts; timer_update once per shown frame; every
// frame is drawn with demo_time. On the virtual clock (platform/system.h) each frame is
// exactly 1/fps s.
#pragma once
#include <cstdint>

extern int64_t perf_frequency; // counter ticks per second
extern int64_t perf_start;     // counter at timer_start
extern int64_t clock_start;    // system_clock_ms() at timer_start (1/1000 s ticks)
extern float demo_time;        // seconds since timer_start, as of the last timer_update
extern float previous_time;    // demo_time before the last timer_update
extern float frame_delta;      // demo_time - previous_time
extern int32_t frame_count;    // timer_update calls since start
extern double timer_origin;    // demo_time at timer_start: 0, or where --start begins

// Reads the counter frequency, the counter and the millisecond clock. Called once,
// right after the first music starts; never restarted.
void timer_start();
// timer_start for a run that begins `seconds` into the show: demo_time,
// previous_time and every later reading count from there; frame_delta is 0.
void timer_start_at(double seconds);
// A jump in the show: from now on the clock reads as a whole run's does `ticks`
// counter ticks after its start (timer_origin 0); demo_time and previous_time
// are that reading, frame_delta is 0.
void timer_jump(int64_t ticks);
// Once per shown frame: demo_time from the counter, frame_count + 1, frame_delta.
// A frame is therefore drawn with the time measured after the previous one.
void timer_update();
