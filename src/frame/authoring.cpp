/*
 * Turns key presses into changes on an authoring struct. Pause and overlay flip at once, while
 * seeks, part starts and restarts are left in pending, where a later request replaces an earlier
 * one of another kind. Scripted names map to the same key codes, so both routes can share
 * authoring_key.
 */
#include "frame/authoring.h"

#include "frame/frame_script.h"
#include "frame/music_player.h"

#include <chrono>

void authoring_pause(authoring& a, bool paused)
{
    // A repeated request stops here, so music_hold runs once per real change of state.
    if (a.paused == paused)
        return;
    a.paused = paused;
    if (a.player)
        music_hold(*a.player, paused);
}

void authoring_overlay(authoring& a, ptc::console& console, float t, const char* part, double draw_ms)
{
    if (draw_ms >= 0) {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        overlay_note_frame(a.view, t, part, draw_ms, now);
    }
    a.view.paused = a.paused;
    console.set_overlay(a.overlay ? overlay_paint : nullptr, &a.view);
}

bool authoring_key(authoring& a, const ptc::key& k)
{
    switch (k.code) {
    case 'P':
        authoring_pause(a, !a.paused);
        return true;
    case ptc::KEY_F1:
        a.overlay = !a.overlay;
        return true;
    case ptc::KEY_LEFT:
    case ptc::KEY_RIGHT:
        if (a.allow_jumps) {
            const double by = k.shift ? AUTHORING_SEEK_FAR : AUTHORING_SEEK;
            // Seeks in a row add up.
            if (a.pending != authoring_jump::by)
                a.by_seconds = 0;
            // Right, Right, then Shift+Left gives 1 + 1 - 10 = -8 seconds, taken as one jump.
            a.by_seconds += k.code == ptc::KEY_LEFT ? -by : by;
            a.pending = authoring_jump::by;
        }
        // The key counts as handled even when allow_jumps is false and nothing was noted.
        return true;
    case ptc::KEY_PAGE_UP:
        if (a.allow_jumps)
            a.pending = authoring_jump::part_start;
        return true;
    case ptc::KEY_HOME:
        a.pending = authoring_jump::home;
        return true;
    default:
        return false;
    }
}

// Names must match exactly. "seek-10" gives KEY_LEFT with shift set, which authoring_key turns
// into -10 seconds; an unknown name leaves k untouched.
bool authoring_script_key(const std::string& name, scripted_key& k)
{
    struct named {
        const char* name;
        int code;
        bool shift;
    };
    static const named keys[] = {
        {"pause", 'P', false},           {"seek+1", ptc::KEY_RIGHT, false}, {"seek-1", ptc::KEY_LEFT, false},
        {"seek+10", ptc::KEY_RIGHT, true}, {"seek-10", ptc::KEY_LEFT, true}, {"prev", ptc::KEY_PAGE_UP, false},
        {"home", ptc::KEY_HOME, false},  {"overlay", ptc::KEY_F1, false},
    };
    for (const named& n : keys)
        if (name == n.name) {
            k.code = n.code;
            k.shift = n.shift;
            k.at_top = false;
            return true;
        }
    return false;
}
