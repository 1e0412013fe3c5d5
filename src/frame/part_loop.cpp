#include "frame/part_loop.h"

#include "frame/authoring.h"
#include "frame/demo_clock.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"
#include "platform/system.h"

#include <chrono>

bool part_drain_keys(ptc::console& console, authoring* auth)
{
    while (console.key()) {
        const ptc::key k = console.read();
        if (k.code == ptc::KEY_ESCAPE)
            return true;
        if (k.code == ptc::KEY_SPACE)
            record_time_mark();
        else if (auth)
            authoring_key(*auth, k);
    }
    return false;
}

namespace {

// Step 8: holds the shown frame while paused; true when escape was read.
bool hold_while_paused(frame_io& io)
{
    authoring& a = *io.auth;
    if (!a.paused || a.pending != authoring_jump::none)
        return false;
    system_hold_clock(true);
    int64_t frequency = 0;
    QueryPerformanceFrequency(&frequency);
    const bool virtual_clock = system_virtual_clock();
    const double frame_seconds = virtual_clock && frequency > 0 ? 1000.0 / static_cast<double>(frequency) : 0;
    const auto since = std::chrono::steady_clock::now();
    bool quit = false;
    a.script_time = a.shown_t;
    while (a.paused && a.pending == authoring_jump::none) {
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
        if (part_drain_keys(io.console, &a)) {
            quit = true;
            break;
        }
        // Nobody can press a key in a headless run once the script is done.
        if (ptc::get_console_options().headless && !(io.script && script_keys_left(*io.script)))
            authoring_pause(a, false);
        if (!virtual_clock)
            Sleep(AUTHORING_HOLD_POLL_MS);
    }
    system_hold_clock(false);
    return quit;
}

} // namespace

part_exit part_run(const part& p, part_state& state, frame_io& io)
{
    for (;;) {
        // The frame is drawn with the time measured after the previous frame.
        const float t = demo_time;
        if (io.script)
            script_deliver(*io.script, io.console, t, true);
        if (io.console.key()) {
            // In the parts after the show a scripted next moves on by one part:
            // it is taken once it has ended this one. Any other key stays
            // pending, as does a next in the timed parts (so next@0 skips both).
            if (p.end_time == PART_UNTIL_KEY)
                io.console.take_key(SCRIPT_NEXT_KEY);
            return part_exit::next_part;
        }
        if (static_cast<double>(demo_time) >= p.end_time)
            return part_exit::next_part;
        // Keys that arrive while this frame is drawn are read by its own drain.
        if (io.script)
            script_deliver(*io.script, io.console, t, false);

        state.screen.pixels = static_cast<uint32_t*>(io.surface.lock());
        p.draw(state, t);
        gtex_present(state.screen, state.work);
        io.surface.unlock();
        io.surface.copy(io.console);
        io.console.update();
        if (io.script)
            script_dump(*io.script, io.console, t);
        if (io.on_shown)
            io.on_shown(io.console, t);
        state.frames += 1;

        timer_update();
        if (part_drain_keys(io.console, io.auth))
            return part_exit::quit;
        if (io.auth) {
            io.auth->shown_t = t;
            if (hold_while_paused(io))
                return part_exit::quit;
            if (io.auth->pending != authoring_jump::none)
                return part_exit::jump;
        }
    }
}
