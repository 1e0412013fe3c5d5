// The keys for watching the show while making it: P pauses and resumes, Left
// and Right seek a second back and forward (with Shift ten), Page Up goes to
// the start of the part (or of the part before within a second of a start),
// Home restarts, F1 shows the timing overlay. The keys only note what is asked;
// the frame loop and the entry routine carry it out (part_loop.h, seek.h).
#pragma once
#include "frame/overlay.h"
#include "platform/ptc.h"

#include <string>

struct scripted_key;

struct music_player;

enum class authoring_jump { none, by, part_start, home };

struct authoring {
    bool paused = false;
    bool overlay = false;
    authoring_jump pending = authoring_jump::none;
    double by_seconds = 0;        // of a pending seek
    float shown_t = 0;            // demo time of the frame shown last
    double script_time = 0;       // the scripted keys' clock while paused
    bool allow_jumps = true;      // false in the parts after the show (Home only)
    music_player* player = nullptr; // held with the picture; may be null
    overlay_view view;            // what the timing overlay shows
};

// The seconds a seek key moves by: 1, or 10 with Shift.
constexpr double AUTHORING_SEEK = 1, AUTHORING_SEEK_FAR = 10;
// Page Up within this long of a part's start goes to the part before.
constexpr double AUTHORING_PREVIOUS_WITHIN = 1;

// How often a pause on the real clock looks at the keys.
constexpr unsigned AUTHORING_HOLD_POLL_MS = 10;

// Before a console update: the timing overlay on the window (or none), with
// the frame at t of the named part that took draw_ms to draw (draw_ms < 0: the
// frame held by a pause, already noted).
void authoring_overlay(authoring& a, ptc::console& console, float t, const char* part, double draw_ms);

// True when k is one of the keys above (it is then carried out or noted).
bool authoring_key(authoring& a, const ptc::key& k);
// Pauses or resumes with the music (the frame loop holds the clocks while paused).
void authoring_pause(authoring& a, bool paused);

// The scripted names of the keys above for --keys: pause, seek+1, seek-1,
// seek+10, seek-10, prev, home, overlay. False for another name.
bool authoring_script_key(const std::string& name, scripted_key& k);
