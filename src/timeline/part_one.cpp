// Part one (0 to 147.49 s): noise and the parental card under a plasma light, the
// textured inner object with the meteor and later the cube, their wire-frame glow,
// wobbling logos with a trail, flashes on the beat, a shaking zoom echo, pictures.
#include "classic/mat4.h"
#include "classic/object3d.h"
#include "classic/object_draw.h"
#include "classic/object_sort.h"
#include "classic/object_transform.h"
#include "classic/trunc.h"
#include "image/blur.h"
#include "image/combine.h"
#include "image/distort.h"
#include "image/plasma.h"
#include "image/zoom_blit.h"
#include "math/crand.h"
#include "timeline/object_colour.h"
#include "timeline/part_one_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace part_one;

namespace {

// Builds one frame in s.work by layering, so the order of steps in part_one_frame matters: each
// one works on what the earlier ones left there. objects() poses and projects the shared objects,
// and glow() later draws wire frames from the same state, so it must come second. logo_trail,
// glow_trail and tex_morph carry content from frame to frame. The part_one_* functions that take
// only a time tell show_rewind what a frame consumes, so their conditions must change together
// with the drawing.
constexpr float PI_TENTH = 0.3141592741f;

// The inner object turns one way or the other between the level fades (at the
// fades' exact start times it keeps the unturned matrices).
void inner_object(show_assets& s, double t)
{
    object3d& o = *s.obj_inside;
    // Starting from identity on each call makes the pose depend on t alone, with nothing
    // accumulating between frames.
    mat4_identity(o.vertex_matrix);
    mat4_identity(o.normal_matrix);
    const float h = static_cast<float>(t) / 2;
    // The two growing turns take the signs (+,+), (-,+), (+,-), (-,-) in turn. A flip makes the
    // pose jump, at 86.04 from 43.02 to -43.02, at the moment a level fade starts.
    if (t < 86.04) {
        object_rotate_matrices(o, 0, h, 0);
        object_rotate_matrices(o, PI_TENTH, 0, 0);
        object_rotate_matrices(o, 0, 0, h);
    } else if (t < 114.29) {
        object_rotate_matrices(o, 0, -h, 0);
        object_rotate_matrices(o, PI_TENTH, 0, 0);
        object_rotate_matrices(o, 0, 0, h);
    } else if (t > 114.29 && t < 128.99) {
        object_rotate_matrices(o, 0, h, 0);
        object_rotate_matrices(o, PI_TENTH, 0, 0);
        object_rotate_matrices(o, 0, 0, -h);
    } else if (t > 128.99) {
        object_rotate_matrices(o, 0, -h, 0);
        object_rotate_matrices(o, PI_TENTH, 0, 0);
        object_rotate_matrices(o, 0, 0, -h);
    }
    mat4_translate(o.vertex_matrix, 0, 0, 0);
    object_transform(o);
    object_sort_faces_range(o, -2048, -20);
    object_project(o, 256, 144);
}

// The wobbles that the meteor and the cube get on top of their base wobble.
void windowed_wobbles(object3d& o, double t)
{
    const float ft = static_cast<float>(t);
    // The three windows do not overlap, so a frame gets at most one extra wobble.
    if (within(t, 57.35, 58.35))
        object_wobble(o, ft, 50);
    if (within(t, 61.03, 62.33))
        object_wobble(o, ft, 30);
    if (within(t, 64.41, 65.4))
        object_wobble(o, ft, -20);
}

// The turn shared by the meteor and the cube, and their fly-in translations.
void spin_and_place(object3d& o, double t)
{
    // Resetting the matrices wipes earlier translations, so callers must add theirs afterwards.
    mat4_identity(o.vertex_matrix);
    mat4_identity(o.normal_matrix);
    // The angles depend only on t, so the cube takes over at 100.36 with the angles the meteor
    // would have.
    object_rotate_matrices(o, 0, static_cast<float>(1.25 * t), 0);
    object_rotate_matrices(o, static_cast<float>(0.8 * t), 0, 0);
    object_rotate_matrices(o, 0, 0, -static_cast<float>(t) / 2);
    mat4_translate(o.vertex_matrix, 0, 0, -180);
}

// Both offsets shrink linearly to 0 at the end of their window, so the object arrives without a
// jump: z is 30 at 100.6, and y goes from -80 at 14.2 to 0 at 15.2.
void shot_in(object3d& o, double t, bool drop_in)
{
    if (within(t, 100.35, 100.85))
        mat4_translate(o.vertex_matrix, 0, 0, static_cast<float>((100.85 - t) * 120));
    if (drop_in && t < 15.2)
        mat4_translate(o.vertex_matrix, 0, static_cast<float>((15.2 - t) * -80), 0);
}

void set_colours(object3d& o, int fill_blue)
{
    object_set_colour(o.wire_colour, 255, 128, 255);
    o.wire_lit = 0;
    object_set_colour(o.fill_colour, 32, 32, fill_blue);
    o.fill_lit = 1;
}

// The meteor, dropped in from above at the start; its second pass (from 86.04 on)
// has a darker fill and no drop.
void meteor_pass(show_assets& s, double t, int fill_blue, bool drop_in)
{
    object3d& o = *s.obj_meteor;
    set_colours(o, fill_blue);
    spin_and_place(o, t);
    shot_in(o, t, drop_in);
    object_transform(o);
    object_wobble(o, static_cast<float>(t), 30);
    windowed_wobbles(o, t);
    object_sort_faces_range(o, -2048, 0);
    object_project(o, 256, 144);
}

// From 100.36 on the cube takes the meteor's place.
void cube_pass(show_assets& s, double t)
{
    object3d& o = *s.obj_cube;
    set_colours(o, 128);
    spin_and_place(o, t);
    const double z = within(t, 86.04, 87.04) ? (t - 86.04) * -60 : -60;
    mat4_translate(o.vertex_matrix, 0, 0, static_cast<float>(z));
    shot_in(o, t, true);
    object_transform(o);
    const float ft = static_cast<float>(t);
    // The base wobble is halved until 115.29, when the middle level fade ends too.
    object_wobble(o, ft, (t > 114.44 && t < 115.29) ? 15 : 30);
    windowed_wobbles(o, t);
    object_sort_faces_range(o, -2048, 0);
    object_project(o, 256, 144);
}

// Rebuilds tex_morph from tex_texture on each call, so the result never depends on earlier frames.
// At 117.1 the level is 1.5 * 85, truncated to 127. After the window tex_morph keeps what the last
// frame inside it left.
void texture_morph(show_assets& s, double t)
{
    if (!part_one_morphs(t))
        return;
    const int level = static_cast<int>((t - 115.6) * 85);
    if (level >= 255) {
        gtex_copy(s.tex_morph, s.tex_intro1c);
    } else {
        gtex_copy(s.tex_morph, s.tex_texture);
        gtex_crossfade(s.tex_morph, s.tex_intro1c, level);
    }
}

void objects(show_assets& s, double t)
{
    inner_object(s, t);
    if (t < 100.36)
        meteor_pass(s, t, 128, true);
    texture_morph(s, t);
    object_draw_textured(s.work.pixels, *s.obj_inside, s.tex_morph.pixels);
    if (t >= 86.04) {
        // This runs after the first pass of the same frame and sets colours and matrices anew, so
        // the drawing below uses its values.
        if (t < 100.36)
            meteor_pass(s, t, 64, false);
        else
            cube_pass(s, t);
    }
    if (t < 100.36) {
        if (t < 86.04)
            object_draw_flat(s.work.pixels, *s.obj_meteor, 0);
        else
            object_draw_textured(s.work.pixels, *s.obj_meteor, s.tex_cubetex2.pixels);
    }
    // Until cube_pass first runs at 100.36 the cube is drawn as loading left it, which is why
    // show_rewind restores the loaded objects.
    if (t >= 86.04)
        object_draw_flat(s.work.pixels, *s.obj_cube, 0);
    // The level falls from 255 at 14.2 to 0 at 15.2. Logos and glow are added later and are not
    // affected.
    if (t < 15.2)
        gtex_level_difference(s.work, s.work, static_cast<int>((15.2 - t) * 255));
}

void logos(show_assets& s, double t)
{
    for (const logo_sequence& q : logo_sequences) {
        if (!within(t, q.start, q.end))
            continue;
        const gtex picture = s.*q.picture;
        if (picture.count <= 0)
            gtex_fill(s.logo_layer, 0); // else the distortion writes every pixel
        gtex_distort(s.logo_layer, picture, 2, logo_amplitude(q, t));
        if (t >= q.fade_start) // the trail goes into the frame faded in from black
            gtex_trail_add_faded(s.work, s.logo_trail, s.logo_layer, 2, logo_fade_level(q, t));
        else
            gtex_trail_add(s.work, s.logo_trail, s.logo_layer, 2);
    }
    for (const window& w : logo_trail_clears)
        if (within(t, w.start, w.end))
            gtex_fill(s.logo_trail, 0);
}

// Rows first..end - 1 of a 512-wide image.
gtex rows_of(gtex g, int first, int end)
{
    const int32_t n = (end - first) * FRAME_WIDTH;
    return gtex{g.pixels + first * FRAME_WIDTH, g.alias + first * FRAME_WIDTH, FRAME_WIDTH, end - first, n, n * 4};
}

// Widens [first, end) to the rows of the object's wire frame: every pixel of a line
// lies between the rows of its two ends, and every end is a vertex of a face. The
// truncation keeps the order of the heights, so the highest and lowest vertex give
// the rows (heights that are not numbers have no order: then every row).
void add_wire_rows(const object3d& o, int& first, int& end)
{
    int used = 0; // vertices 0..used - 1 hold every corner
    for (int k = 0; k < o.face_count; ++k) {
        const object_face& face = o.faces[o.draw_order[k]];
        used = std::max({used, face.a + 1, face.b + 1, face.c + 1});
    }
    if (used == 0)
        return;
    used = std::min(used, OBJECT_MAX);
    float lo = o.screen_vertices[0].y, hi = lo;
    bool unordered = lo != lo;
    for (int v = 1; v < used; ++v) {
        const float y = o.screen_vertices[v].y;
        lo = y < lo ? y : lo;
        hi = y > hi ? y : hi;
        unordered |= y != y;
    }
    if (unordered) {
        first = 0;
        end = FRAME_HEIGHT;
        return;
    }
    first = std::min(first, std::clamp(trunc_i32(lo), 0, FRAME_HEIGHT));
    end = std::max(end, static_cast<int>(std::clamp<int64_t>(int64_t{trunc_i32(hi)} + 1, 0, FRAME_HEIGHT)));
}

// The glow layer is black whenever a frame starts (it is made so, every rewind empties
// it, and the pass that adds it into the frame empties it again), so only the wire
// frame's own pixels are ever cleared, and the rows outside the wire frame are known
// to be black without reading them: there the trail only fades.
void glow(show_assets& s, double t)
{
    int first = FRAME_HEIGHT, end = 0;
    if (t < 100.36) {
        object_draw_wire(s.glow.pixels, *s.obj_meteor);
        add_wire_rows(*s.obj_meteor, first, end);
    }
    if (t >= 86.04) {
        object_draw_wire(s.glow.pixels, *s.obj_cube);
        add_wire_rows(*s.obj_cube, first, end);
    }
    if (s.glow.width != FRAME_WIDTH || s.glow.count != FRAME_WIDTH * FRAME_HEIGHT ||
        s.glow_trail.count != s.glow.count || s.work.count != s.glow.count) {
        gtex_trail_add_clear(s.work, s.glow_trail, s.glow, 2);
        return;
    }
    if (first >= end)
        first = end = 0;
    gtex_trail_fade_add(rows_of(s.work, 0, first), rows_of(s.glow_trail, 0, first), 2);
    gtex_trail_add_clear(rows_of(s.work, first, end), rows_of(s.glow_trail, first, end), rows_of(s.glow, first, end), 2);
    gtex_trail_fade_add(rows_of(s.work, end, FRAME_HEIGHT), rows_of(s.glow_trail, end, FRAME_HEIGHT), 2);
}

// The frame so far, slightly enlarged and shaken, becomes the glow trail's history.
void zoom_echo(show_assets& s)
{
    // part_one_rand_calls counts exactly four draws here; adding or removing one would put the
    // random sequence out of step after a jump.
    const int r1 = crand() % 20;
    const int r2 = crand() % 20;
    const int r3 = crand() % 20;
    const int r4 = crand() % 20;
    gtex_zoom(s.glow_trail, s.work, r4, r3, 512 - r2, 288 - r1);
}

} // namespace

bool part_one_noise(double t) { return t < 13; }

bool part_one_echo(double t) { return within(t, 57.35, 86.04); }

bool part_one_morphs(double t) { return t >= 115.6 && t <= 118.6; }

// Must match the passes of the loop in logos(), because each gtex_distort call steps the shared
// wave phases.
int part_one_distort_calls(double t)
{
    int n = 0;
    for (const logo_sequence& q : logo_sequences)
        n += within(t, q.start, q.end) ? 1 : 0;
    return n;
}

// The noise and echo windows do not meet, so a frame counts one draw per pixel, four, or none.
int64_t part_one_rand_calls(double t)
{
    return (part_one_noise(t) ? int64_t{FRAME_WIDTH} * FRAME_HEIGHT : 0) + (part_one_echo(t) ? 4 : 0);
}

void part_one_set_morph(show_assets& s, double t)
{
    // show_rewind passes the last frame time inside the morph window, or -1 if there was none,
    // which gives the plain texture.
    if (t >= 14.2 && part_one_morphs(t))
        texture_morph(s, t);
    else
        gtex_copy(s.tex_morph, s.tex_texture);
}

void part_one_frame(show_assets& s, float ft)
{
    const double t = ft;

    // The noise argument swings between 80 and 240.
    if (part_one_noise(t))
        gtex_noise(s.work, static_cast<int>(80 * std::sin(t) + 160));
    else
        gtex_fill(s.work, 0);

    if (within(t, 2, 6))
        gtex_crossfade(s.work, s.pic_parental, static_cast<int>((ft - 2) * 64));
    if (within(t, 6, 9))
        gtex_copy(s.work, s.pic_parental);
    // The blur argument truncates to 0 at both ends of the window and peaks near 32 at about 8.25,
    // so it joins the plain picture without a jump.
    if (within(t, 7.5, 9))
        gtex_blur_horizontal(s.work, s.pic_parental, static_cast<int>((std::sin(4 * ft) + 1) * 16));
    if (within(t, 9, 13))
        gtex_crossfade(s.work, s.pic_parental, static_cast<int>((4 - (ft - 9)) * 64));

    if (t >= 14.2)
        objects(s, t);

    logos(s, t);

    if (t >= 14.2)
        glow(s, t);

    // Taken before the fades and flashes, so those never enter the glow trail's history.
    if (part_one_echo(t))
        zoom_echo(s);

    for (const level_fade& f : level_fades)
        if (within(t, f.start, f.end))
            gtex_level_difference(s.work, s.work, level_fade_level(f, t));

    // Flashes can overlap and then stack in table order: at 44.3 the second white one applies at
    // level 66, then the third at 234.
    for (const flash& f : flashes)
        if (flash_active(f, t))
            gtex_crossfade(s.work, s.*f.colour, flash_level(f, t));

    // logo_layer is free as scratch here, since the first logo starts at 28.5 and clears it before
    // drawing.
    if (t < 14.2) {
        gtex_plasma(s.logo_layer, s.plasma_a, s.plasma_b, ft * 0.5f, 0);
        gtex_multiply(s.work, s.logo_layer);
    }

    // Added last, so fades and flashes do not touch them: the picture that starts at 128.99 is at
    // full strength during the fade of that second.
    for (const picture_window& p : pictures)
        if (within(t, p.start, p.end))
            gtex_add(s.work, s.*p.picture);
}
