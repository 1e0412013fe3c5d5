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
// first file plays from `start`; the second from `start` less the end of the
// part before the change and less the 200 ms pause, as it does in a whole run.
start_plan start_plan_for(const show& s, double start);
