// The frame skeleton every part loop shares, one pass = one frame:
//   1. a key pending ends the part (the key stays pending); so does demo_time
//      at or past the part's end time;
//   2. lock the surface: its pixels become screen's;
//   3. the part's frame function draws into work at t = demo_time;
//   4. gtex_present (screen, work);
//   5. unlock, copy the surface to the console, update the console;
//   6. timer_update;
//   7. key drain: escape quits, space records a time mark, the authoring keys
//      (authoring.h) are noted, others are ignored;
//   8. while paused the shown frame is held (below); a jump asked for ends the
//      part (the entry routine carries it out);
//   9. again.
// A pause holds the clocks (system_hold_clock) and keeps updating the console
// with the frame shown, which is not shown again to the watchers (hash,
// capture, dumps). Scripted keys then arrive on a clock of their own running on
// from the frame's time; a headless run with no scripted key left resumes.
#pragma once
#include "frame/part.h"

namespace ptc {
class console;
class surface;
} // namespace ptc
struct frame_script;
struct authoring;

struct frame_io {
    ptc::console& console;
    ptc::surface& surface;
    frame_script* script; // scripted keys and dumps; may be null
    // Called after each frame is shown, with the console and the frame's time
    // (frame hashes, capture); may be null.
    void (*on_shown)(const ptc::console& console, float t) = nullptr;
    authoring* auth = nullptr; // the authoring keys' state; null: they are ignored
};

enum class part_exit { next_part, quit, jump };

// Runs one part until it ends (next_part), escape is read (quit) or a jump is
// asked for (jump).
part_exit part_run(const part& p, part_state& state, frame_io& io);

// Step 7 alone: reads every pending key; true when escape was among them
// (the keys behind it stay queued). Authoring keys go to `auth` when given.
bool part_drain_keys(ptc::console& console, authoring* auth = nullptr);
