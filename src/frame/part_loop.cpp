#include "frame/part_loop.h"

#include "frame/authoring.h"
#include "frame/demo_clock.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"
#include "platform/system.h"

#include <chrono>

key_action part_key_action(int code, bool until_key)
{
    switch (code) {
    case ptc::KEY_ESCAPE: return key_action::quit;
    case ptc::KEY_SPACE: return key_action::mark;
    case ptc::KEY_PAGE_DOWN:
    case 'N':
    case SCRIPT_NEXT_KEY: return key_action::next_part;
    case 'P':
    case ptc::KEY_LEFT:
    case ptc::KEY_RIGHT:
    case ptc::KEY_PAGE_UP:
    case ptc::KEY_HOME:
    case ptc::KEY_F1: return key_action::authoring;
    default: return until_key ? key_action::next_part : key_action::ignore;
    }
}

drain_result part_drain_keys(ptc::console& console, bool until_key, authoring* auth)
{
    while (console.key()) {
        const ptc::key k = console.read();
        switch (part_key_action(k.code, until_key)) {
        case key_action::quit: return drain_result::quit;
        case key_action::next_part: return drain_result::next_part;
        case key_action::mark: record_time_mark(); break;
        case key_action::authoring:
            if (auth)
                authoring_key(*auth, k);
            break;
        case key_action::ignore: break;
        }
    }
    return drain_result::none;
}

namespace {

// Step 8: holds the shown frame while paused, until a key resumes, quits, moves
// on or asks for a jump; says which of the drain's results ended it.
drain_result hold_while_paused(frame_io& io, bool until_key)
{
    authoring& a = *io.auth;
    if (!a.paused || a.pending != authoring_jump::none)
        return drain_result::none;
    system_hold_clock(true);
    int64_t frequency = 0;
    QueryPerformanceFrequency(&frequency);
    const bool virtual_clock = system_virtual_clock();
    const double frame_seconds = virtual_clock && frequency > 0 ? 1000.0 / static_cast<double>(frequency) : 0;
    const auto since = std::chrono::steady_clock::now();
    drain_result ended = drain_result::none;
    a.script_time = a.shown_t;
    while (a.paused && a.pending == authoring_jump::none) {
        authoring_overlay(a, io.console, a.shown_t, nullptr, -1);
        io.console.update();
        if (virtual_clock)
            a.script_time += frame_seconds;
        else
            a.script_time = a.shown_t + std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        if (io.script) {
            const float t = static_cast<float>(a.script_time);
            script_deliver(*io.script, io.console, t, true);
            script_deliver(*io.script, io.console, t, false);
        }
        ended = part_drain_keys(io.console, until_key, &a);
        if (ended != drain_result::none)
            break;
        // Nobody can press a key in a headless run once the script is done.
        if (ptc::get_console_options().headless && !(io.script && script_keys_left(*io.script)))
            authoring_pause(a, false);
        if (!virtual_clock)
            Sleep(AUTHORING_HOLD_POLL_MS);
    }
    system_hold_clock(false);
    return ended;
}

} // namespace

part_exit part_run(const part& p, part_state& state, frame_io& io)
{
    const bool until_key = p.end_time == PART_UNTIL_KEY;
    for (;;) {
        // The frame is drawn with the time measured after the previous frame.
        const float t = demo_time;
        if (io.frame_start)
            io.frame_start();
        if (io.stop && io.stop(t))
            return part_exit::stop;
        if (io.script)
            script_deliver(*io.script, io.console, t, true);
        ptc::key pending{};
        if (io.console.peek(pending)) {
            // A scripted next ends the part. In the parts after the show it is
            // taken once it has ended this one, so each next moves on by one
            // part; in the timed parts it stays pending, so next@0 skips both.
            if (pending.code == SCRIPT_NEXT_KEY) {
                if (until_key)
                    io.console.take_key(SCRIPT_NEXT_KEY);
                return part_exit::next_part;
            }
            // A key pressed since the last drain that moves on does so now;
            // any other key waits for this frame's drain.
            if (part_key_action(pending.code, until_key) == key_action::next_part) {
                io.console.take_key(pending.code);
                return part_exit::next_part;
            }
        }
        if (static_cast<double>(demo_time) >= p.end_time)
            return part_exit::next_part;
        // Keys that arrive while this frame is drawn are read by its own drain.
        if (io.script)
            script_deliver(*io.script, io.console, t, false);

        const auto drawing = std::chrono::steady_clock::now();
        state.screen.pixels = static_cast<uint32_t*>(io.surface.lock());
        p.draw(state, t);
        gtex_present(state.screen, state.work);
        io.surface.unlock();
        io.surface.copy(io.console);
        if (io.auth)
            authoring_overlay(*io.auth, io.console, t, p.name,
                              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawing).count());
        io.console.update();
        if (io.script)
            script_dump(*io.script, io.console, t);
        if (io.on_shown)
            io.on_shown(io.console, t);
        state.frames += 1;

        timer_update();
        drain_result drained = part_drain_keys(io.console, until_key, io.auth);
        if (drained == drain_result::none && io.auth) {
            io.auth->shown_t = t;
            drained = hold_while_paused(io, until_key);
            if (drained == drain_result::none && io.auth->pending != authoring_jump::none)
                return part_exit::jump;
        }
        switch (drained) {
        case drain_result::quit: return part_exit::quit;
        case drain_result::next_part: return part_exit::next_part;
        case drain_result::none: break;
        }
    }
}
