// The frame skeleton every part loop shares, one pass = one frame:
//   1. a key pending ends the part (the key stays pending); so does demo_time
//      at or past the part's end time;
//   2. lock the surface: its pixels become screen's;
//   3. the part's frame function draws into work at t = demo_time;
//   4. gtex_present (screen, work);
//   5. unlock, copy the surface to the console, update the console;
//   6. timer_update;
//   7. key drain: escape quits, space records a time mark, others are ignored;
//   8. again.
#pragma once
#include "frame/part.h"

namespace ptc {
class console;
class surface;
} // namespace ptc
struct frame_script;

struct frame_io {
    ptc::console& console;
    ptc::surface& surface;
    frame_script* script; // scripted keys and dumps; may be null
    // Called after each frame is shown, with the console and the frame's time
    // (frame hashes, capture); may be null.
    void (*on_shown)(const ptc::console& console, float t) = nullptr;
    // Asked at step 1 with demo_time: true ends the whole run there, as after
    // the last part (--until, an interrupted capture); may be null.
    bool (*stop)(float t) = nullptr;
};

enum class part_exit { next_part, quit, stop };

// Runs one part until it ends (next_part), escape is read (quit) or the run
// is to stop (stop).
part_exit part_run(const part& p, part_state& state, frame_io& io);

// Step 7 alone: reads every pending key; true when escape was among them
// (the keys behind it stay queued).
bool part_drain_keys(ptc::console& console);
