// A jump in the show: its own running state put where a whole run has it. The
// state is small and counted (rand() calls, scene steps, the clip's clock, the
// morphing texture); the history layers start black and the frame loop draws the
// frames the picture still depends on (show_history_frames) before showing one.
#include "platform/crt_rand.h"
#include "scene/vescene.h"
#include "timeline/show.h"
#include "timeline/show_rewind.h"

#include "image/clip.h"

namespace {

crt_rand_state loaded_rand;
float loaded_scene_frame = 0;

constexpr int32_t PART_ONE = 0, PART_TWO = 1, PART_FOUR = 3;

} // namespace

void show_rewind_mark_loaded(show_assets& s)
{
    loaded_rand = crt_rand_save();
    loaded_scene_frame = s.scene ? s.scene->frame : 0.0f;
}

void show_rewind(show_assets& s, clip_clock& clock, const run_frame* frames, size_t count, uint32_t tick_offset)
{
    int64_t rand_calls = 0;
    int64_t scene_steps = 0;
    double last_morph = -1;
    clip_clock c{0, 0};
    for (size_t i = 0; i < count; ++i) {
        const run_frame& f = frames[i];
        const double t = f.t;
        if (f.part == PART_ONE) {
            rand_calls += part_one_rand_calls(t);
            if (t >= 14.2 && part_one_morphs(t))
                last_morph = t;
        } else if (f.part == PART_TWO) {
            if (part_two_scene_step(t))
                ++scene_steps;
            if (part_two_video(t))
                clip_clock_advance(c, f.ms, f.ms, clip_ms_per_frame, clip_frame_total);
        }
    }
    crt_rand_restore(crt_rand_advance(loaded_rand, rand_calls));
    if (s.scene) {
        float frame = loaded_scene_frame;
        for (int64_t i = 0; i < scene_steps; ++i) {
            frame = frame + 2.0f;
            if (frame > static_cast<float>(s.scene->end_frame))
                frame = static_cast<float>(s.scene->start_frame);
        }
        s.scene->frame = frame;
    }
    clock.clip_elapsed_ms = c.clip_elapsed_ms;
    clock.clip_last_tick = c.clip_last_tick + tick_offset;
    part_one_set_morph(s, last_morph);
    for (gtex* layer : {&s.glow, &s.glow_trail, &s.logo_layer, &s.logo_trail, &s.fade_layer})
        gtex_fill(*layer, 0);
}

int32_t show_history_frames(int32_t part, double t)
{
    switch (part) {
    case PART_ONE:
        // The wire-frame glow (from the objects on) and the logos' trail keep a
        // quarter of the last frame; the zoom echo feeds the whole frame back.
        return t >= 14.2 ? SHOW_QUARTER_TRAIL_FRAMES : 0;
    case PART_TWO:
        return t >= 237 ? SHOW_EIGHTH_TRAIL_FRAMES : 0; // the long final trail keeps seven eighths
    case PART_FOUR:
        return SHOW_QUARTER_TRAIL_FRAMES;
    default:
        return 0;
    }
}
