// System calls the demo was written against, on Linux: the high-resolution
// counter, the millisecond tick count, the C runtime's millisecond clock,
// sleeping and the message box.
//
// Virtual clock: after system_set_virtual_fps(N), every counter, tick and clock
// read returns the time of the current frame, and system_advance_frame() (done
// by each console update, i.e. each shown frame) moves that time on by exactly
// 1/N s; runs are then deterministic. The counter then counts 1000 per frame at
// a frequency of N * 1000 (rounded to a whole number), so the counter difference
// over the frequency is frame / N exactly. Sleep(ms) on the virtual clock
// returns at once and moves the time on by the ms slept (ms * N ticks), as a
// pause takes time in a live run.
#pragma once
#include <cstdint>
#include <string>

// The high-resolution counter (ticks of QueryPerformanceFrequency); always true.
bool QueryPerformanceCounter(int64_t* count);
// Counter ticks per second; always true.
bool QueryPerformanceFrequency(int64_t* frequency);
// Milliseconds on the monotonic clock, as an unsigned 32-bit count that wraps after about 49.7 days.
uint32_t GetTickCount();
// Sleeps that many milliseconds (returns at once on the virtual clock).
void Sleep(uint32_t milliseconds);

// The C runtime clock() as the demo was written against it: wall-clock
// milliseconds since the process started (1000 ticks per second).
int64_t system_clock_ms();

constexpr unsigned MB_OK = 0;
// One line "CAPTION: TEXT" on standard error; never a dialog, never blocks.
// Returns 1 (the OK button).
int MessageBoxA(void* owner, const char* text, const char* caption, unsigned type);
// The file or device the next message boxes are about ("" for none). While it
// is set, the line names it, "CAPTION: TEXT: SUBJECT", and only the first box
// about one subject is shown: one failure, one line.
void system_set_message_subject(const std::string& subject);

void system_set_virtual_fps(double fps); // 0 (or any value that is not a positive finite rate) turns it off
// True while the virtual clock runs.
bool system_virtual_clock();
// Moves the virtual clock on by one frame (1/fps s); nothing on the real clock.
void system_advance_frame();
int64_t system_virtual_frame(); // whole frames of virtual time since the rate was set, sleeps included
// Holds every clock reading (counter, ticks, the C clock; on the virtual clock
// the frames shown too) where it is, and lets it run on from there: a pause.
void system_hold_clock(bool hold);
bool system_clock_held();
// Virtual clock only: the counter reads `ticks` from now on.
void system_set_virtual_ticks(int64_t ticks);
// What Sleep(ms) moves the counter on by (what a whole run's pause takes).
int64_t system_sleep_ticks(uint32_t milliseconds);
