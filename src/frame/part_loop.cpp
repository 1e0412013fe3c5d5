#include "frame/part_loop.h"

#include "frame/demo_clock.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"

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

drain_result part_drain_keys(ptc::console& console, bool until_key)
{
    while (console.key()) {
        const ptc::key k = console.read();
        switch (part_key_action(k.code, until_key)) {
        case key_action::quit: return drain_result::quit;
        case key_action::next_part: return drain_result::next_part;
        case key_action::mark: record_time_mark(); break;
        case key_action::authoring:
        case key_action::ignore: break;
        }
    }
    return drain_result::none;
}

part_exit part_run(const part& p, part_state& state, frame_io& io)
{
    const bool until_key = p.end_time == PART_UNTIL_KEY;
    for (;;) {
        // The frame is drawn with the time measured after the previous frame.
        const float t = demo_time;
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
        switch (part_drain_keys(io.console, until_key)) {
        case drain_result::quit: return part_exit::quit;
        case drain_result::next_part: return part_exit::next_part;
        case drain_result::none: break;
        }
    }
}
