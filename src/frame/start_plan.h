// Where a run that begins some seconds into the show (--start) picks it up: the
// first part to run, the music to start with and from where, and whether the
// console stays open for the parts after the show.
#pragma once
#include "frame/part.h"

#include <cstdint>

struct start_plan {
    int32_t first_part;  // the first part that does not end at or before the start
    // The last change at or before that part: none (the first music plays),
    // change_of_music (the second) or end_of_show (no music).
    part_entry era;
    const char* music;   // the file to start with, or null
    double music_offset; // seconds into that file, >= 0
    bool keep_console;   // the run begins past the end of the show
};

// A part is skipped when its end time is at or before the start. The
// first file plays from `start`; the second from `start` less the moment the
// part before the change ends and less the 200 ms pause, as it does in a whole
// run. On the virtual clock (`fps` > 0) that moment is the first frame of a
// whole run at `fps` whose demo_time is at or past the part's end time, so the
// second file's samples sit at the same demo times as in a whole virtual run;
// on the real clock it is the end time itself.
start_plan start_plan_for(const show& s, double start, double fps = 0);

// The demo time (exact, in seconds) of the first frame of a whole run on the
// virtual clock at `fps` whose float demo_time is at or past `end`.
double start_plan_frame_at(double end, double fps);
