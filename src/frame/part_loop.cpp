#include "frame/part_loop.h"

#include "frame/demo_clock.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"

bool part_drain_keys(ptc::console& console)
{
    while (console.key()) {
        const ptc::key k = console.read();
        if (k.code == ptc::KEY_ESCAPE)
            return true;
        if (k.code == ptc::KEY_SPACE)
            record_time_mark();
    }
    return false;
}

part_exit part_run(const part& p, part_state& state, frame_io& io)
{
    for (;;) {
        // The frame is drawn with the time measured after the previous frame.
        const float t = demo_time;
        if (io.stop && io.stop(t))
            return part_exit::stop;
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
        if (part_drain_keys(io.console))
            return part_exit::quit;
    }
}
