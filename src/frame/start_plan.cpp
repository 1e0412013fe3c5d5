/*
 * Walks the parts to find where a run starting late begins, remembering the latest change passed
 * on the way, and turns that into a music file and an offset. Given a frame rate, it times the
 * music change by searching for the virtual clock's first frame at or past the preceding part's
 * end.
 */
#include "frame/start_plan.h"

#include "frame/demo_entry.h"

#include <cmath>

double start_plan_frame_at(double end, double fps)
{
    // As the virtual clock counts: 1000 ticks a frame at fps * 1000 ticks a
    // second, the quotient stored as float and compared as the frame loop does.
    if (!std::isfinite(end) || !(fps > 0))
        return end;
    const double frequency = static_cast<double>(std::llround(fps * 1000.0));
    auto seconds = [&](int64_t k) { return static_cast<double>(k * 1000) / frequency; };
    // Starts two frames below the estimate and steps up, since rounding can shift the crossing:
    // end = 1 at 60 fps starts at 58 and stops at 60.
    int64_t k = static_cast<int64_t>(std::floor(end * fps)) - 2;
    if (k < 0)
        k = 0;
    while (!(static_cast<double>(static_cast<float>(seconds(k))) >= end))
        ++k;
    return seconds(k);
}

start_plan start_plan_for(const show& s, double start, double fps)
{
    start_plan plan{0, part_entry::none, FIRST_MUSIC, start > 0 ? start : 0.0, false};
    double change_at = 0; // demo time at which the second music's part begins
    for (int32_t i = 0; i < s.part_count; ++i) {
        const part& p = s.parts[i];
        if (p.before != part_entry::none) {
            plan.era = p.before;
            if (p.before == part_entry::change_of_music)
                change_at = i == 0 ? 0.0
                            : fps > 0 ? start_plan_frame_at(s.parts[i - 1].end_time, fps)
                                      : s.parts[i - 1].end_time;
        }
        plan.first_part = i;
        if (!(p.end_time <= start))
            break;
        plan.first_part = i + 1;
    }
    switch (plan.era) {
    case part_entry::none:
        break;
    case part_entry::change_of_music: {
        // On the real clock, a previous part ending at 147.49 and a 200 ms pause give 2.31 for a
        // start of 150; a start inside the pause goes negative and becomes 0.
        const double offset = start - change_at - MUSIC_CHANGE_PAUSE_MS / 1000.0;
        plan.music = SECOND_MUSIC;
        plan.music_offset = offset > 0 ? offset : 0.0;
        break;
    }
    case part_entry::end_of_show:
        plan.music = nullptr;
        plan.music_offset = 0;
        plan.keep_console = true;
        break;
    }
    return plan;
}
