// Parts three to six, after the show: wire frames in negative with beat pulses, a
// rotating cloud of light sprites, the held last picture and a closing cross-fade.
#include "classic/object3d.h"
#include "image/blur.h"
#include "image/combine.h"
#include "image/zoom_blit.h"
#include "classic/mat4.h"
#include "classic/object_draw.h"
#include "classic/object_sort.h"
#include "classic/object_transform.h"
#include "timeline/object_colour.h"
#include "timeline/show.h"

#include <cmath>

namespace {

// Builds each closing frame in `s.work` from the time t. Parts three and four rebuild an object's
// vertex matrix from identity, then transform, sort, project and draw it in that order, because
// each step uses the result of the one before. They share `glow_trail`: part three uses it as
// scratch space for a blur, part four as history carried from frame to frame. Part six only mixes
// ready-made layers.
constexpr float PI_TENTH = 0.3141592741f;
constexpr float PI_HALF = 1.5707963705f;

// Beat table of part three: window i is [beats[i], beats[i + 1]).
constexpr float beats[7] = {0, 19.18f, 22.29f, 24.74f, 27.17f, 29.67f, 9999};

} // namespace

bool in_window(int i, float t)
{
    // The index test comes first, so `beats[i + 1]` stays inside the seven entries. A time on a
    // boundary belongs to the later window: t = 22.29f is in window 2, not 1.
    return i >= 0 && i < 6 && beats[i] <= t && t < beats[i + 1];
}

void part_three_frame(show_assets& s, float t)
{
    object3d& in = *s.obj_inside;
    object_set_colour(in.wire_colour, 255, 255, 255);
    in.wire_lit = 0;
    // The rotations accumulate in the matrices, so without this reset each frame would turn the
    // object further instead of posing it from t alone.
    mat4_identity(in.vertex_matrix);
    mat4_identity(in.normal_matrix);
    const float h = t / 2;
    // The windows don't overlap, so one branch at most runs; before 0 or from 9999 on the object
    // stays unturned. The order of the calls is part of each pose, as rotations about different
    // axes don't commute.
    if (in_window(0, t)) {
        object_rotate_matrices(in, 0, h, 0);
        object_rotate_matrices(in, PI_TENTH, 0, 0);
    } else if (in_window(1, t)) {
        object_rotate_matrices(in, 0, -h, 0);
        object_rotate_matrices(in, PI_TENTH, 0, 0);
        object_rotate_matrices(in, 0, 0, PI_HALF);
    } else if (in_window(2, t)) {
        object_rotate_matrices(in, 0, 0, h);
        object_rotate_matrices(in, 0, -h, 0);
        object_rotate_matrices(in, PI_TENTH, 0, 0);
    } else if (in_window(3, t)) {
        object_rotate_matrices(in, 0, 0, h);
        object_rotate_matrices(in, 0, -PI_TENTH, 0);
    } else if (in_window(4, t)) {
        object_rotate_matrices(in, 0, 0, -h);
        object_rotate_matrices(in, -PI_TENTH, 0, 0);
    } else if (in_window(5, t)) {
        object_rotate_matrices(in, 0, h, 0);
        object_rotate_matrices(in, PI_TENTH, 0, 0);
        object_rotate_matrices(in, 0, 0, h);
    }

    object3d& m = *s.obj_meteor;
    object_set_colour(m.wire_colour, 255, 255, 255);
    m.wire_lit = 0;
    mat4_identity(m.vertex_matrix);
    mat4_identity(m.normal_matrix);
    object_rotate_matrices(m, 0, h, 0);
    object_rotate_matrices(m, 0, 0, h);
    object_rotate_matrices(m, static_cast<float>(t + 0.3141592654), 0, 0);
    mat4_scale(m.vertex_matrix, 2, 2, 2);
    mat4_translate(m.vertex_matrix, 0, 0, -575);
    mat4_translate(m.normal_matrix, 0, 0, -575);
    object_transform(m);
    object_sort_faces_range(m, -1024, -32);
    object_project(m, 256, 144);

    object_transform(in);
    object_sort_faces(in);
    object_project(in, 256, 144);

    gtex_fill(s.work, 0xFFFFFF);
    object_draw_wire(s.work.pixels, in);
    object_draw_wire(s.work.pixels, m);
    gtex_negate_rotated(s.work, s.work);

    // The last blur argument runs from 0 to 16: t = 28 lies in window 4 and gives (0.271 + 1) * 8,
    // cut to 10.
    if (in_window(2, t) || in_window(4, t) || in_window(5, t)) {
        gtex_blur_shifted(s.glow_trail, s.work, 0, 0, static_cast<int>((std::sin(t) + 1) * 8));
        gtex_copy(s.work, s.glow_trail);
    }
    // Window 4 negates the already blurred picture, window 1 the sharp one.
    if (in_window(1, t) || in_window(4, t))
        gtex_negate_rotated(s.work, s.work);
}

void part_four_frame(show_assets& s, float t)
{
    gtex_fill(s.work, 0x2200);
    object3d& p = *s.obj_points;
    mat4_identity(p.vertex_matrix);
    object_rotate_matrices(p, static_cast<float>(t * 0.2), 0, 0);
    object_rotate_matrices(p, 0, static_cast<float>(t * 0.2), 0);
    object_rotate_matrices(p, 0, 0, static_cast<float>(t * 0.2));
    mat4_translate(p.vertex_matrix, 0, 0, -128);
    object_transform(p);
    // Wobbling before the sort and projection lets both work on the displaced points.
    object_wobble(p, t, 200);
    object_sort_points(p);
    object_project(p, 256, 144);
    object_draw_sprites(s.work, s.spr_light, p);
    // `glow` is left filled here, while part one's glow pass expects it black at the start of a
    // frame.
    gtex_copy(s.glow, s.work);
    gtex_trail(s.glow_trail, s.glow, 2);
    gtex_copy(s.work, s.glow);
}

// Draws nothing, so `s.work` keeps its previous contents.
void part_five_frame(show_assets&, float) {}

void part_six_frame(show_assets& s, float t)
{
    gtex_fill(s.work, 0);
    gtex_blit(s.work, s.spr_light, 10, 0);
    // The level swings around 127 and peaks at 255; a sine of 0.5 gives 191. The picture added
    // afterwards isn't dimmed by it.
    gtex_crossfade(s.work, s.pic_parental, static_cast<int>(std::sin(t) * 128 + 127));
    gtex_add(s.work, s.pic_violence);
}
