// The frame skeleton every part loop shares, one pass = one frame:
//   1. a scripted next pending ends the part (it stays pending in a timed part),
//      and so does a key that moves on (below), which is taken; so does
//      demo_time at or past the part's end time;
//   2. lock the surface: its pixels become screen's;
//   3. the part's frame function draws into work at t = demo_time;
//   4. gtex_present (screen, work);
//   5. unlock, copy the surface to the console, update the console;
//   6. timer_update;
//   7. key drain: escape quits, space records a time mark, a key that moves on
//      ends the part, the authoring keys (authoring.h) are noted, others are
//      read and ignored;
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
    // Asked at step 1 with demo_time: true ends the whole run there, as after
    // the last part (--until, an interrupted capture); may be null.
    bool (*stop)(float t) = nullptr;
    authoring* auth = nullptr; // the authoring keys' state; null: they are ignored
    // Called at the start of every frame, before anything else (live reload); may be null.
    void (*frame_start)() = nullptr;
};

enum class part_exit { next_part, quit, stop, jump };

// Runs one part until it ends (next_part), escape is read (quit), the run is to
// stop (stop) or a jump is asked for (jump).
part_exit part_run(const part& p, part_state& state, frame_io& io);

// What a key does in a part. Escape quits; space records a time mark and never
// moves on; Page Down and N move on to the next part in every part; the
// authoring keys (P, Left, Right, Page Up, Home, F1) belong to the authoring
// controls and never move on; any other key moves on in a part that runs until
// a key and is ignored in a timed part, so a stray key never cuts the show short.
enum class key_action { quit, mark, next_part, authoring, ignore };
key_action part_key_action(int code, bool until_key);

// Step 7 alone: reads the pending keys up to the first that quits or moves on
// (the keys behind it stay queued) and says which, or none of them. Authoring
// keys go to `auth` when given.
enum class drain_result { none, quit, next_part };
drain_result part_drain_keys(ptc::console& console, bool until_key, authoring* auth = nullptr);
