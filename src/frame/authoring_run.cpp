/*
 * Carries out pending jumps by turning each into a frame index in a seek schedule and passing it
 * to seek_jump. The schedule is built on first need and then reused by every jump. An empty
 * schedule means that jumps are refused, which is reported once per run.
 */
#include "frame/authoring_run.h"

#include "frame/demo_options.h"
#include "frame/music_player.h"
#include "frame/time_marks.h"

#include <cerrno>
#include <cstdio>

namespace {

// An fps of 0 or less falls back to SEEK_REAL_CLOCK_FPS. The result is kept, so a later change to
// the options has no effect on it.
const seek_schedule& schedule_of(authoring_run& run)
{
    if (!run.laid_out) {
        const double fps = run.options->fps > 0 ? run.options->fps : SEEK_REAL_CLOCK_FPS;
        run.schedule = seek_schedule_for(*run.shown, fps);
        run.laid_out = true;
        // Pausing can hold the music from here on; authoring_carry_out comes through here even
        // with nothing pending.
        run.keys.player = run.player;
    }
    return run.schedule;
}

void jump(authoring_run& run, size_t k)
{
    const seek_schedule& s = schedule_of(run);
    if (s.frames.empty()) {
        if (!run.refused) // once
            std::fprintf(stderr, "%s: no jumps at this frame rate (a whole run would take more than %zu frames)\n",
                         program_invocation_short_name, SEEK_MAX_FRAMES);
        run.refused = true;
        return;
    }
    seek_jump(s, k, seek_target{run.shown, run.state, run.player, &run.music, run.keys.paused, run.start_music});
}

} // namespace

bool authoring_can_jump_to(authoring_run& run, double t)
{
    const seek_schedule& s = schedule_of(run);
    // The emptiness test must come first, since back() on an empty vector is undefined.
    return !s.frames.empty() && t >= 0 && t <= static_cast<double>(s.frames.back().t);
}

bool authoring_in_show(authoring_run& run, int32_t part)
{
    const show& s = *run.shown;
    if (part < 0 || part >= s.part_count)
        return false;
    // One part that waits for a key ends the timed stretch: if part 2 waits, parts 0 and 1 pass,
    // while 2 and all later ones fail.
    for (int32_t i = 0; i <= part; ++i)
        if (s.parts[i].end_time == PART_UNTIL_KEY)
            return false;
    return true;
}

void authoring_jump_to_time(authoring_run& run, double t) { jump(run, seek_frame_at(schedule_of(run), t)); }

void authoring_restart(authoring_run& run)
{
    time_mark_count = 0;
    jump(run, 0);
}

void authoring_carry_out(authoring_run& run)
{
    authoring& a = run.keys;
    const authoring_jump asked = a.pending;
    a.pending = authoring_jump::none;
    const seek_schedule& s = schedule_of(run);
    switch (asked) {
    case authoring_jump::none:
        break;
    case authoring_jump::by:
        // With 12.5 s shown and -10 noted, the target is 2.5 s.
        authoring_jump_to_time(run, static_cast<double>(a.shown_t) + a.by_seconds);
        break;
    case authoring_jump::part_start: {
        const int32_t part = run.state->part;
        if (!authoring_in_show(run, part) || s.part_first.size() <= static_cast<size_t>(part))
            break;
        size_t first = s.part_first[static_cast<size_t>(part)];
        // For a part starting at 40 s, a press at 40.6 goes to the part before and one at 41
        // returns to 40. Part 0 has none before it.
        if (part > 0 && static_cast<double>(a.shown_t) - static_cast<double>(s.frames[first].t) < AUTHORING_PREVIOUS_WITHIN)
            first = s.part_first[static_cast<size_t>(part - 1)];
        jump(run, first);
        break;
    }
    case authoring_jump::home:
        authoring_restart(run);
        break;
    }
    // Cleared whatever was asked, so the next seek adds up from zero.
    a.by_seconds = 0;
}
