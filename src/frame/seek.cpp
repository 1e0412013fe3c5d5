/*
 * Lays out a whole run as a list of frames with their times, parts and counter readings, and uses
 * it to land a jump on the state that run would have reached. Time becomes a frame index through
 * seek_frame_at; seek_jump then redraws the history before that frame, moves the clock and places
 * the music found by seek_music_at. Schedule and jump both ask which clock is in use, so the
 * answer must not change between them.
 */
#include "frame/seek.h"

#include "frame/demo_clock.h"
#include "frame/demo_entry.h"
#include "frame/music_player.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

seek_schedule seek_schedule_for(const show& s, double fps)
{
    seek_schedule out;
    const bool virtual_clock = system_virtual_clock();
    if (virtual_clock)
        QueryPerformanceFrequency(&out.frequency);
    else
        out.frequency = 1000000000; // the real counter counts nanoseconds
    // Written as !(fps > 0) so that NaN is refused too; the schedule comes back without frames,
    // and seek_jump then does nothing.
    if (!(fps > 0) || out.frequency <= 0)
        return out;
    const double freq = static_cast<double>(out.frequency);
    // The counter after k shown frames, less any pauses.
    auto frame_ticks = [&](int64_t k) {
        // Each reading is computed from k rather than summed, so rounding does not build up: at 60
        // fps on the real clock frame 1 is 16666667 and frame 3 exactly 50000000.
        return virtual_clock ? k * 1000 : static_cast<int64_t>(std::llround(static_cast<double>(k) * freq / fps));
    };
    int64_t shown = 0, paused = 0;
    for (int32_t i = 0; i < s.part_count && s.parts[i].end_time != PART_UNTIL_KEY; ++i) {
        // The pause stays in the readings of all later frames, so demo time runs on through it and
        // the new part's first frame comes after it.
        if (i > 0 && s.parts[i].before == part_entry::change_of_music)
            paused += system_sleep_ticks(MUSIC_CHANGE_PAUSE_MS);
        out.part_first.push_back(out.frames.size());
        for (;;) {
            const int64_t ticks = frame_ticks(shown) + paused;
            const float t = static_cast<float>(static_cast<double>(ticks) / freq);
            if (static_cast<double>(t) >= s.parts[i].end_time)
                break;
            const uint32_t ms = static_cast<uint32_t>(ticks * 1000 / out.frequency);
            if (out.frames.size() >= SEEK_MAX_FRAMES)
                return seek_schedule{{}, {}, {}, out.frequency};
            out.frames.push_back(run_frame{t, i, ms});
            out.ticks.push_back(ticks);
            ++shown;
        }
    }
    return out;
}

size_t seek_frame_at(const seek_schedule& schedule, double t)
{
    const auto& f = schedule.frames;
    if (f.empty())
        return 0;
    const auto at = std::partition_point(f.begin(), f.end(),
                                         [t](const run_frame& r) { return static_cast<double>(r.t) < t; });
    return std::min(static_cast<size_t>(at - f.begin()), f.size() - 1);
}

const char* seek_music_at(const seek_schedule& schedule, const show& s, size_t k, double& seconds)
{
    seconds = 0;
    if (k >= schedule.frames.size())
        return nullptr;
    // The last change at or before the frame's part: none, so the first file
    // from the start, or the second from its part's first frame.
    const int32_t part = schedule.frames[k].part;
    int32_t from = -1;
    for (int32_t i = 1; i <= part; ++i)
        if (s.parts[i].before == part_entry::change_of_music)
            from = i;
    // The reading of the part's first frame already includes the pause, so the second file is at 0
    // seconds there.
    const int64_t begins = from < 0 ? 0 : schedule.ticks[schedule.part_first[static_cast<size_t>(from)]];
    seconds = static_cast<double>(schedule.ticks[k] - begins) / static_cast<double>(schedule.frequency);
    return from < 0 ? FIRST_MUSIC : SECOND_MUSIC;
}

void seek_jump(const seek_schedule& schedule, size_t k, const seek_target& target)
{
    if (k >= schedule.frames.size())
        return;
    const show& s = *target.shown;
    part_state& state = *target.state;
    const run_frame& at = schedule.frames[k];
    const bool virtual_clock = system_virtual_clock();

    const int32_t history = s.history_frames ? std::max(0, s.history_frames(at.part, at.t)) : 0;
    // Clamped so that the unsigned index cannot wrap: k = 3 with 10 frames of history starts at 0.
    const size_t first = k - std::min(k, static_cast<size_t>(history));
    const uint32_t tick_offset = virtual_clock ? 0u : GetTickCount() - at.ms;
    if (s.rewind)
        s.rewind(schedule.frames.data(), first, tick_offset);
    // The frames the picture still depends on, drawn and not shown.
    for (size_t j = first; j < k; ++j) {
        const run_frame& f = schedule.frames[j];
        // Set before the draw, so that a part reading the counter sees this frame's value.
        if (virtual_clock)
            system_set_virtual_ticks(schedule.ticks[j]);
        state.part = f.part;
        state.frames = static_cast<int32_t>(j - schedule.part_first[static_cast<size_t>(f.part)]);
        s.parts[f.part].draw(state, f.t);
    }
    // The loop left the counter at frame k - 1, or untouched when there was no history.
    if (virtual_clock)
        system_set_virtual_ticks(schedule.ticks[k]);
    timer_jump(schedule.ticks[k]);
    state.part = at.part;
    state.frames = static_cast<int32_t>(k - schedule.part_first[static_cast<size_t>(at.part)]);

    double seconds = 0;
    const char* music = seek_music_at(schedule, s, k, seconds);
    if (target.player && target.music)
        music_place(*target.player, *target.music, music, seconds, target.paused, target.start_music);
}
