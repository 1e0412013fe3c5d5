// Part two (147.49 to 276.46 s): the 3D scene under the accident overlay, the video
// clip with its frame and credits, then the cut cycle of tunnel, scene, plasma and
// negative scene on a 0.375 s grid, the greetings and the long final trail.
#include "image/clip.h"
#include "image/combine.h"
#include "image/plasma.h"
#include "image/tunnel.h"
#include "image/zoom_blit.h"
#include "platform/system.h"
#include "render/context.h"
#include "scene/vescene.h"
#include "timeline/show.h"

#include <cmath>

namespace {

bool within(double t, double start, double end) { return t >= start && t < end; }

// One step of the scene's animation drawn over a cleared depth buffer.
void scene_frame(show_assets& s)
{
    zbuffer_clear();
    s.scene->animate();
    s.scene->render(s.work.pixels);
}

// The scene's part of the overlay section.
bool overlay_scene(double t) { return t < 175 && (within(t, 147.49, 156) || t >= 163); }

// The cut cycle shows the scene in the first half of each 0.75 s.
bool cut_scene(double t) { return !(std::fmod(t, 0.75) > 0.375); }

// The clip enlarged onto the black frame: a video frame comes after the
// overlay section, so nothing is drawn before it. A byte plus 0 saturates to
// itself, so a frame of the clip's enlarged size takes the enlargement straight,
// in place of a clear and a sum. (The logo trail, which the clip was enlarged
// through, is read again only after a jump back, which clears it.)
void video(show_assets& s, clip_clock& c)
{
    const uint32_t now = GetTickCount();
    const int frame = clip_clock_advance(c, now, GetTickCount(), clip_ms_per_frame, clip_frame_total);
    clip_frame(s.clip_image, frame);
    if (s.work.width == s.logo_trail.width && s.work.height == s.logo_trail.height &&
        s.work.count == s.logo_trail.count) {
        gtex_zoom(s.work, s.clip_image, 0, 0, s.clip_image.width, s.clip_image.height);
        return;
    }
    gtex_zoom(s.logo_trail, s.clip_image, 0, 0, s.clip_image.width, s.clip_image.height);
    gtex_fill(s.work, 0);
    gtex_add(s.work, s.logo_trail);
}

void cut_cycle(show_assets& s, float ft)
{
    const double t = ft;
    const bool late = std::fmod(t, 1.5) > 0.75; // the second half of each 1.5 s
    if (!cut_scene(t)) {
        if (late)
            gtex_tunnel(s.work, s.tex_texture, static_cast<int>(-100 * ft), static_cast<int>(50 * ft));
        else
            gtex_plasma(s.work, s.plasma_a, s.plasma_b, static_cast<float>(t * 0.5), 0);
    } else {
        scene_frame(s);
        if (!late)
            gtex_negate_rotated(s.work, s.work);
    }
}

} // namespace

bool part_two_video(double t) { return t > 175 && t < 204; }

bool part_two_scene_step(double t) { return overlay_scene(t) || (t >= 204.5 && cut_scene(t)); }

// The clip plays on the millisecond tick count, not on the demo clock: the time
// since the previous clip frame is added up, and the clip starts over at its end.
int clip_clock_advance(clip_clock& c, uint32_t now, uint32_t again, int32_t ms_per_frame, int32_t frame_total)
{
    c.clip_elapsed_ms += static_cast<int32_t>(now - c.clip_last_tick);
    c.clip_last_tick = again;
    int frame = ms_per_frame > 0 ? c.clip_elapsed_ms / ms_per_frame : 0;
    if (frame >= frame_total) {
        frame = 0;
        c.clip_elapsed_ms = 0;
    }
    return frame;
}

void part_two_frame(show_assets& s, clip_clock& clock, float ft)
{
    const double t = ft;

    // A video frame starts from black in video() itself.
    const bool video_frame = part_two_video(t);
    if (!video_frame)
        gtex_fill(s.work, 0);

    if (overlay_scene(t))
        scene_frame(s);

    if (within(t, 147.49, 175))
        gtex_alpha_over(s.work, s.pic_accident);

    if (video_frame) {
        video(s, clock);
        gtex_copy_keyed(s.work, s.pic_hum);
        if (t > 177 && t < 194.94)
            gtex_add(s.work, s.pic_cred);
    }

    if (t >= 204.5)
        cut_cycle(s, ft);

    if (within(t, 230, 235))
        gtex_alpha_over(s.work, s.pic_greets);

    if (t >= 237)
        gtex_trail(s.glow_trail, s.work, 3);
}
