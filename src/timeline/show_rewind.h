// The show's side of a jump (seek, restart, --start): see show::rewind and
// show::history_frames in frame/part.h.
#pragma once
#include "frame/part.h"
#include "timeline/show.h"

#include <cstddef>
#include <cstdint>

// Frames a trail takes to come from black to within a level on average of a
// whole run's. Measured on the show's own pictures at 60 fps by drawing N
// frames before a jump and comparing with a whole run (mean difference in
// levels over the picture; the seek tests hold the bound):
//   the trails that keep three quarters a frame (part one's glow, logo trail
//   and zoom echo; part four): N = 16 gives 0.80 at 80.5 s, N = 24 gives 0.11;
//   the long final trail of part two that keeps seven eighths: N = 32 gives
//   2.40 at 260.5 s, N = 40 gives 0.88, N = 48 gives 0.26.
// The larger of each pair is used; 48 frames of part two draw in about 60-80 ms.
constexpr int32_t SHOW_QUARTER_TRAIL_FRAMES = 24;
constexpr int32_t SHOW_EIGHTH_TRAIL_FRAMES = 48;

// Notes the state the show starts from, once loading is done.
void show_rewind_mark_loaded(show_assets& s);
// The objects as they are now become the ones a jump starts from (a reload).
void show_rewind_mark_objects(show_assets& s);
// show::rewind for the demo's show.
void show_rewind(show_assets& s, clip_clock& clock, const run_frame* frames, size_t count, uint32_t tick_offset);
// show::history_frames for the demo's show.
int32_t show_history_frames(int32_t part, double t);
