#include "classic/object_draw.h"

#include "classic/facing.h"
#include "classic/primitives.h"
#include "classic/triangle_fill.h"
#include "classic/trunc.h"

#include <algorithm>
#include <emmintrin.h>

float object_face_intensity(const object3d& o, int f)
{
    const float* n = o.work_normals[f];
    const float* l = o.light_dir;
    // Dividing by 256 undoes the scale of the stored normals: a normal of (0, 128, 0) under light
    // (0, 1, 0) gives 0.5. Float sums depend on their order, so reordering the terms can change
    // the last bit and with it a truncated colour.
    float i = (n[1] / 256.0f) * l[1] + (n[2] / 256.0f) * l[2] + (n[0] / 256.0f) * l[0];
    if (i > 1.0f || i < 0.0f)
        return 0.0f;
    return i;
}

namespace {

// Channels must already be 0..255, as nothing is masked: a blue of 256 would set the lowest bit of
// green.
uint32_t pack(int32_t r, int32_t g, int32_t b)
{
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Screen position of vertex i truncated toward zero.
struct point {
    int32_t x, y;
};

point screen_point(const object3d& o, int i, float add_x = 0.0f)
{
    const object_vertex& s = o.screen_vertices[i];
    // The shift goes in before truncation, which matters left of zero: -0.5 + 1 gives pixel 0,
    // while truncating first would give 1.
    return {trunc_i32(s.x + add_x), trunc_i32(s.y)};
}

bool front_facing(point a, point b, point c)
{
    // Corners (0, 0), (10, 0), (0, 10) give -100 and face front; swapping two of them gives +100.
    // Collinear corners give 0 and count as not facing.
    return front_facing_int(a.x, a.y, b.x, b.y, c.x, c.y);
}

// The same test on float positions, the result truncated toward zero: below 0
// exactly when it is -1 or less (NaN is neither).
bool front_facing(const object_vertex& a, const object_vertex& b, const object_vertex& c, float add_x)
{
    float xa = a.x + add_x, xb = b.x + add_x, xc = c.x + add_x;
    float d = (a.y - c.y) * (xb - xa) - (b.y - a.y) * (xa - xc);
    return d <= -1.0f;
}

// trunc_i32 of four floats: the conversion gives INT32_MIN for NaN and for
// everything out of range, right at the low end; 2^31 and above become
// INT32_MAX and NaN 0.
__m128i trunc4(__m128 v)
{
    const __m128i t = _mm_cvttps_epi32(v);
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483648.0f)));
    const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(v, v));
    return _mm_andnot_si128(nan, _mm_xor_si128(t, high));
}

__m128i load_pair(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }

// The fillers' corners of vertices [0, n): screen x + add_x and y truncated as
// screen_point does, with the texel coordinates of work_vertices when textured
// (else 0); two vertices at a step.
void screen_corners(const object3d& o, int n, float add_x, bool textured, fill_corner* out)
{
    const __m128 add = _mm_setr_ps(add_x, 0.0f, add_x, 0.0f); // y + 0 truncates as y
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i xy = _mm_unpacklo_epi64(load_pair(&o.screen_vertices[i].x), load_pair(&o.screen_vertices[i + 1].x));
        const __m128i t = trunc4(_mm_add_ps(_mm_castsi128_ps(xy), add));
        const __m128i uv0 = textured ? load_pair(&o.work_vertices[i].iu) : _mm_setzero_si128();
        const __m128i uv1 = textured ? load_pair(&o.work_vertices[i + 1].iu) : _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi64(t, uv0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 1), _mm_unpackhi_epi64(t, _mm_slli_si128(uv1, 8)));
    }
    for (; i < n; ++i) {
        const point p = screen_point(o, i, add_x);
        out[i] = {p.x, p.y, textured ? o.work_vertices[i].iu : 0, textured ? o.work_vertices[i].iv : 0};
    }
}

// The drawers hand the fillers their faces in lists of this many.
constexpr int LIST_SIZE = 256;

bool outside(const object_face& face, int vertices) { return std::max({face.a, face.b, face.c}) >= vertices; }

} // namespace

uint32_t object_face_colour(const object3d& o, int f, const int32_t colour[3], int32_t lit)
{
    if (lit != 1)
        return pack(colour[0], colour[1], colour[2]);
    float i = object_face_intensity(o, f);
    // The intensity lies in 0..1, so channels of 0..255 stay in range for pack: 200 at 0.5 becomes
    // 100.
    return pack(trunc_i32(colour[0] * i), trunc_i32(colour[1] * i), trunc_i32(colour[2] * i));
}

void object_draw_wire(uint32_t* pixels, const object3d& o)
{
    // Vertices are shared by several faces: each screen position is truncated once.
    fill_corner screen[OBJECT_MAX];
    const int vertices = std::clamp(o.vertex_count, 0, OBJECT_MAX);
    screen_corners(o, vertices, 0.0f, false, screen);
    auto corner = [&](int i) { return i < vertices ? point{screen[i].x, screen[i].y} : screen_point(o, i); };
    // An unlit wire frame has one colour for every face.
    const uint32_t flat = o.wire_lit != 1 ? object_face_colour(o, 0, o.wire_colour, o.wire_lit) : 0;
    for (int k = o.face_count - 1; k >= 0; --k) {
        const int f = o.draw_order[k];
        const object_face& face = o.faces[f];
        if (!face.visible)
            continue;
        const point a = corner(face.a), b = corner(face.b), c = corner(face.c);
        if (!front_facing(a, b, c))
            continue;
        const uint32_t colour = o.wire_lit != 1 ? flat : object_face_colour(o, f, o.wire_colour, o.wire_lit);
        if (face.edge_ab == 1)
            draw_line(pixels, a.x, a.y, b.x, b.y, colour);
        if (face.edge_bc == 1)
            draw_line(pixels, b.x, b.y, c.x, c.y, colour);
        if (face.edge_ca == 1)
            draw_line(pixels, c.x, c.y, a.x, a.y, colour);
    }
}

void object_draw_flat(uint32_t* pixels, const object3d& o, int)
{
    // 1.0 is added to x only: the flat faces sit one pixel right of the wire frame.
    fill_corner corners[OBJECT_MAX];
    const int vertices = std::clamp(o.vertex_count, 0, OBJECT_MAX);
    screen_corners(o, vertices, 1.0f, false, corners);
    fill_face list[LIST_SIZE];
    uint32_t colours[LIST_SIZE];
    int n = 0;
    for (int k = o.face_count - 1; k >= 0; --k) {
        const int f = o.draw_order[k];
        const object_face& face = o.faces[f];
        const object_vertex &a = o.screen_vertices[face.a], &b = o.screen_vertices[face.b],
                            &c = o.screen_vertices[face.c];
        if (!face.visible || !front_facing(a, b, c, 1.0f))
            continue;
        const uint32_t colour = object_face_colour(o, f, o.fill_colour, o.fill_lit);
        if (outside(face, vertices)) [[unlikely]] {
            // A corner past the table: the face alone, in its place.
            fill_flat_triangles(pixels, list, colours, n);
            n = 0;
            fill_flat_triangle(pixels, trunc_i32(a.x + 1.0f), trunc_i32(a.y), trunc_i32(b.x + 1.0f),
                               trunc_i32(b.y), trunc_i32(c.x + 1.0f), trunc_i32(c.y), colour);
            continue;
        }
        list[n] = {corners[face.a], corners[face.b], corners[face.c]};
        colours[n] = colour;
        ++n;
        if (n == LIST_SIZE) {
            fill_flat_triangles(pixels, list, colours, n);
            n = 0;
        }
    }
    fill_flat_triangles(pixels, list, colours, n);
}

void object_draw_textured(uint32_t* pixels, const object3d& o, const uint32_t* texture)
{
    // Vertices are shared by several faces: each corner is formed once.
    fill_corner corners[OBJECT_MAX];
    const int vertices = std::clamp(o.vertex_count, 0, OBJECT_MAX);
    screen_corners(o, vertices, 0.0f, true, corners);
    fill_face list[LIST_SIZE];
    int n = 0;
    for (int k = o.face_count - 1; k >= 0; --k) {
        const object_face& face = o.faces[o.draw_order[k]];
        if (outside(face, vertices)) [[unlikely]] {
            // A corner past the table: the face alone, in its place.
            if (face.visible) {
                fill_textured_triangles(pixels, texture, list, n);
                n = 0;
                const point a = screen_point(o, face.a), b = screen_point(o, face.b), c = screen_point(o, face.c);
                const object_vertex &ta = o.work_vertices[face.a], &tb = o.work_vertices[face.b],
                                    &tc = o.work_vertices[face.c];
                fill_textured_triangle(pixels, texture, a.x, a.y, b.x, b.y, c.x, c.y, ta.iu, ta.iv, tb.iu, tb.iv,
                                       tc.iu, tc.iv);
            }
            continue;
        }
        // A hidden face leaves its entry to the next one.
        list[n] = {corners[face.a], corners[face.b], corners[face.c]};
        n += face.visible != 0;
        if (n == LIST_SIZE) {
            fill_textured_triangles(pixels, texture, list, n);
            n = 0;
        }
    }
    fill_textured_triangles(pixels, texture, list, n);
}

void object_draw_sprites(gtex dest, gtex sprite, const object3d& o)
{
    const double half_w = sprite.width * 0.5, half_h = sprite.height * 0.5;
    // Here draw_order must hold vertex indices, so the point sort has to be the last one run;
    // after a face sort the entries would be face numbers.
    for (int k = o.vertex_count - 1; k >= 0; --k) {
        const int v = o.draw_order[k];
        if (!o.faces[v].visible)
            continue;
        const object_vertex& s = o.screen_vertices[v];
        // The halves keep their fraction until the final truncation: a width of 5 centred on x =
        // 10 starts at 7.5, hence column 7.
        gtex_add_sprite(dest, sprite, trunc_i32(s.x - half_w), trunc_i32(s.y - half_h));
    }
}

void object_draw_dots(uint32_t* pixels, const object3d& o)
{
    // The walk is over faces, so a corner shared by several drawn faces is written once for each,
    // and the nearest face's colour stays.
    for (int k = o.face_count - 1; k >= 0; --k) {
        const int f = o.draw_order[k];
        const object_face& face = o.faces[f];
        const object_vertex &a = o.screen_vertices[face.a], &b = o.screen_vertices[face.b],
                            &c = o.screen_vertices[face.c];
        if (!face.visible || !front_facing(a, b, c, 0.0f))
            continue;
        uint32_t colour;
        if (o.dot_lit == 1) {
            // The lit level is the intensity times 256, held to 255 so a fully lit
            // channel cannot carry into the next one; a channel set to 0 stays dark.
            int32_t level = trunc_i32(object_face_intensity(o, f) * 256.0f);
            // No lower bound is needed because the intensity is never negative; 0.5 gives 128, and
            // 1.0 gives 256, which becomes 255.
            if (level > 255)
                level = 255;
            colour = pack(o.dot_colour[0] ? level : 0, o.dot_colour[1] ? level : 0,
                          o.dot_colour[2] ? level : 0);
        } else {
            colour = pack(o.dot_colour[0], o.dot_colour[1], o.dot_colour[2]);
        }
        const object_vertex* corners[3] = {&a, &b, &c};
        for (const object_vertex* p : corners) {
            int32_t x = trunc_i32(p->x), y = trunc_i32(p->y);
            // The test must come before the write, since y indexes the row table and a projected
            // corner can lie off screen.
            if (in_viewport(x, y))
                pixels[row_offset_512[y] + x] = colour;
        }
    }
}
