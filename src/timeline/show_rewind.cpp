// A jump in the show: its own running state put where a whole run has it. The
// state is small and counted (crand() draws, scene steps, the clip's clock, the
// morphing texture); the history layers start black and the frame loop draws the
// frames the picture still depends on (show_history_frames) before showing one.
#include "classic/object3d.h"
#include "math/crand_skip.h"
#include "scene/vescene.h"
#include "timeline/show.h"
#include "timeline/show_rewind.h"

#include "image/clip.h"
#include "image/distort.h"

#include <memory>

namespace {

crand_state loaded_rand;
float loaded_scene_frame = 0;
int32_t loaded_phase_a = 0, loaded_phase_b = 0;
// The objects as loaded: a part draws some of them before it first moves them
// (the cube from 86.04 s), so what they hold then is what loading left.
std::unique_ptr<object3d> loaded_objects[4];

void objects_of(show_assets& s, object3d** out)
{
    out[0] = s.obj_inside;
    out[1] = s.obj_meteor;
    out[2] = s.obj_cube;
    out[3] = s.obj_points;
}

constexpr int32_t PART_ONE = 0, PART_TWO = 1, PART_FOUR = 3;

} // namespace

void show_rewind_mark_objects(show_assets& s)
{
    object3d* objects[4];
    objects_of(s, objects);
    for (int i = 0; i < 4; ++i)
        loaded_objects[i] = objects[i] ? std::make_unique<object3d>(*objects[i]) : nullptr;
}

void show_rewind_mark_loaded(show_assets& s)
{
    loaded_rand = crand_shared;
    loaded_scene_frame = s.scene ? s.scene->frame : 0.0f;
    show_rewind_mark_objects(s);
    loaded_phase_a = wave_phase_a;
    loaded_phase_b = wave_phase_b;
}

void show_rewind(show_assets& s, clip_clock& clock, const run_frame* frames, size_t count, uint32_t tick_offset)
{
    int64_t rand_calls = 0;
    int64_t scene_steps = 0;
    uint32_t distorts = 0;
    double last_morph = -1;
    clip_clock c{0, 0};
    for (size_t i = 0; i < count; ++i) {
        const run_frame& f = frames[i];
        const double t = f.t;
        if (f.part == PART_ONE) {
            rand_calls += part_one_rand_calls(t);
            distorts += static_cast<uint32_t>(part_one_distort_calls(t));
            if (t >= 14.2 && part_one_morphs(t))
                last_morph = t;
        } else if (f.part == PART_TWO) {
            if (part_two_scene_step(t))
                ++scene_steps;
            if (part_two_video(t))
                clip_clock_advance(c, f.ms, f.ms, clip_ms_per_frame, clip_frame_total);
        }
    }
    crand_shared = loaded_rand;
    crand_skip(crand_shared, rand_calls);
    // Each wobbling logo steps the shared wave phases (wrapping as they do).
    wave_phase_a = static_cast<int32_t>(static_cast<uint32_t>(loaded_phase_a) + 2u * distorts);
    wave_phase_b = static_cast<int32_t>(static_cast<uint32_t>(loaded_phase_b) - distorts);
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
    object3d* objects[4];
    objects_of(s, objects);
    for (int i = 0; i < 4; ++i)
        if (objects[i] && loaded_objects[i])
            *objects[i] = *loaded_objects[i];
    for (gtex* layer : {&s.glow, &s.glow_trail, &s.logo_layer, &s.logo_trail})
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
