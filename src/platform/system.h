// System calls the demo was written against, on Linux: the high-resolution
// counter, the millisecond tick count, sleeping and the message box.
//
// Virtual clock: after system_set_virtual_fps(N), every counter and tick read
// returns the time of the current frame, and system_advance_frame() moves that
// time on by exactly 1/N s; runs are then deterministic.
#pragma once
#include <cstdint>

bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);

constexpr unsigned MB_OK = 0;
// Shows a message box when a window system is up, else one line on standard error.
// Never blocks a headless run. Returns 1 (the OK button).
int MessageBoxA(void* owner, const char* text, const char* caption, unsigned type);

void system_set_virtual_fps(double fps); // 0 turns the virtual clock off
bool system_virtual_clock();
void system_advance_frame();
// Lets the message box use a window (true once a window system is up).
void system_set_windowed(bool windowed);
