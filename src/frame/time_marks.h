// Time marks (space bar) and the sync.txt report written on escape.
// The key drain of the part loop records a mark on space; the quit path writes the
// report.
#pragma once
#include <cstdint>

constexpr int TIME_MARK_CAPACITY = 250;
extern float time_marks[TIME_MARK_CAPACITY];
extern int32_t time_mark_count;

// Stores demo_time as the next mark; once the array is full, further marks are ignored.
void record_time_mark();

// Writes the report to path:
//   "TIME: " then each mark as "%.2f, ", then "\n\n", "FPS: " and
//   "%4.2f frames per second\n" with frame_count * 1000 over the clock ticks
//   from clock_start to clock_end (the reading taken when escape was read).
// A file that cannot be written ends the process with status 1 and one line
// "PROGRAM: PATH: cannot write the report: REASON" on standard error.
void sync_write(const char* path, int64_t clock_end);
