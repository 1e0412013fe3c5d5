// The show's side of a jump (seek, restart, --start): see show::rewind and
// show::history_frames in frame/part.h.
#pragma once
#include "frame/part.h"
#include "timeline/show.h"

#include <cstddef>
#include <cstdint>

// Frames a trail that keeps a quarter (three quarters) of its past each frame
// takes to come within a level on average of a whole run's from black, measured
// on the show's own pictures (the seek tests hold it to that).
constexpr int32_t SHOW_QUARTER_TRAIL_FRAMES = 16;
constexpr int32_t SHOW_EIGHTH_TRAIL_FRAMES = 32;

// Notes the state the show starts from, once loading is done.
void show_rewind_mark_loaded(show_assets& s);
// show::rewind for the demo's show.
void show_rewind(show_assets& s, clip_clock& clock, const run_frame* frames, size_t count, uint32_t tick_offset);
// show::history_frames for the demo's show.
int32_t show_history_frames(int32_t part, double t);
