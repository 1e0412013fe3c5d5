// Perspective-correct texture fillers.
//
// Vertices are moved by half a pixel so that a pixel's centre is at whole
// coordinates + 1 of the shifted space; 1/z, u/z and v/z are planes over the
// triangle. Each row starts with one division 65536 / (1/z) at its first pixel
// centre, then one per block of PTEX_BLOCK pixels and one for the remainder,
// stepping u and v linearly (16.16) in between. With a 512-pixel viewport a row
// holds at most one full block, so a row costs at most three divisions.
#include "render/fill_ptex.h"

#include "render/context.h"
#include "render/fill_triangle.h"
#include "render/modes.h"
#include "render/pixel_ops.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace render_ptex {

using namespace render_px;

namespace {

// Screen coordinates beyond this are refused (far outside any target).
constexpr float COORD_LIMIT = 1048576.0f;

// Texel addressing: row (v >> 16) mod 256 times the width plus column
// (u >> 16) mod 256, the 256 x 256 window. A texture smaller than the window
// one way takes a row (column) at or past its own height (width) modulo that
// size once more, so every read stays inside it while every texel inside it is
// addressed exactly as the window says. Both maps are tables of 256 entries,
// built again only when the texture's size changes (scratch state shared by
// all perspective triangles, like the clipper's output list).
struct texel_maps {
    int32_t width = 0, height = 0;
    int32_t rows[256]; // (r mod height) * width
    int32_t cols[256]; // c mod width
};

texel_maps texel_map_cache;

const texel_maps& texel_maps_for(int32_t width, int32_t height)
{
    texel_maps& m = texel_map_cache;
    if (m.width != width || m.height != height) {
        for (int32_t i = 0, r = 0, c = 0; i < 256; ++i) {
            m.rows[i] = r * width;
            m.cols[i] = c;
            r = r + 1 == height ? 0 : r + 1;
            c = c + 1 == width ? 0 : c + 1;
        }
        m.width = width;
        m.height = height;
    }
    return m;
}

struct texel_window {
    const uint32_t* texels;
    const int32_t* rows;
    const int32_t* cols;
};

struct setup_state {
    float diz_dx, duz_dx, dvz_dx;          // plane gradients per pixel to the right
    float diz_block, duz_block, dvz_block; // the same per PTEX_BLOCK pixels
    float left_x, right_x;
    float left_slope, right_slope;         // edge dx per row
    float left_iz, left_uz, left_vz;       // at the left edge's sample point
    float left_diz, left_duz, left_dvz;    // their change per row
};

// len pixels from column x with u, v stepping by du, dv; cut to the target.
template <uint32_t F>
[[gnu::always_inline]] inline void run(uint32_t* row, int32_t x, int32_t len, uint32_t u, uint32_t du, uint32_t v, uint32_t dv,
                const texel_window& tw, const uniforms& un, int32_t width)
{
    int32_t lo = x, hi = x + len;
    if (lo < 0) {
        u += du * static_cast<uint32_t>(-lo);
        v += dv * static_cast<uint32_t>(-lo);
        lo = 0;
    }
    if (hi > width)
        hi = width;
    const uint32_t* tex = tw.texels;
    const int32_t* rows = tw.rows;
    const int32_t* cols = tw.cols;
    for (int32_t i = lo; i < hi; ++i) {
        uint32_t c = tex[rows[(v >> 16) & 255] + cols[(u >> 16) & 255]];
        if constexpr ((F & RENDER_MODULATE) != 0)
            c = modulate(c, un.r, un.g, un.b);
        if constexpr ((F & RENDER_ALPHA) != 0)
            c = blend(c, row[i], un.alpha);
        row[i] = c;
        u += du;
        v += dv;
    }
}

template <uint32_t F>
[[gnu::always_inline]] inline void rows(uint32_t* pixels, int32_t first, int32_t last, setup_state& s, const texel_window& tw,
          const uniforms& un)
{
    const int32_t width = render_ctx.width, height = render_ctx.height;
    for (int32_t y = first; y < last; ++y) {
        if (y >= height)
            return; // nothing below the target is drawn; the edges are not needed further
        if (y >= 0) {
            int32_t xs = trunc_int(s.left_x);
            int32_t n = trunc_int(s.right_x) - xs;
            if (n > 0) {
                uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
                float p = 1.0f - (s.left_x - static_cast<float>(xs)); // to the centre of column xs
                float iz = s.left_iz + p * s.diz_dx;
                float uz = s.left_uz + p * s.duz_dx;
                float vz = s.left_vz + p * s.dvz_dx;
                float zz = 65536.0f / iz;
                int32_t u = trunc_int(zz * uz), v = trunc_int(zz * vz);
                int32_t x = xs;
                while (n >= PTEX_BLOCK) {
                    iz += s.diz_block;
                    uz += s.duz_block;
                    vz += s.dvz_block;
                    zz = 65536.0f / iz;
                    int32_t u2 = trunc_int(zz * uz), v2 = trunc_int(zz * vz);
                    int32_t du = wsub(u2, u) >> 8, dv = wsub(v2, v) >> 8; // PTEX_BLOCK = 256
                    run<F>(row, x, PTEX_BLOCK, static_cast<uint32_t>(u), static_cast<uint32_t>(du),
                           static_cast<uint32_t>(v), static_cast<uint32_t>(dv), tw, un, width);
                    u = u2;
                    v = v2;
                    x += PTEX_BLOCK;
                    n -= PTEX_BLOCK;
                }
                if (n > 0) {
                    float r = static_cast<float>(n);
                    zz = 65536.0f / (iz + r * s.diz_dx);
                    int32_t u2 = trunc_int(zz * (uz + r * s.duz_dx));
                    int32_t v2 = trunc_int(zz * (vz + r * s.dvz_dx));
                    int32_t du = div_small(wsub(u2, u), n), dv = div_small(wsub(v2, v), n);
                    run<F>(row, x, n, static_cast<uint32_t>(u), static_cast<uint32_t>(du),
                           static_cast<uint32_t>(v), static_cast<uint32_t>(dv), tw, un, width);
                }
            }
        }
        s.left_x += s.left_slope;
        s.right_x += s.right_slope;
        s.left_iz += s.left_diz;
        s.left_uz += s.left_duz;
        s.left_vz += s.left_dvz;
    }
}

struct shifted {
    float X, Y, iz, uz, vz;
};

} // namespace

int32_t div_small(int32_t a, int32_t n)
{
    return div_exact(a, n);
}

template <uint32_t F>
[[gnu::always_inline]] inline void triangle_body(uint32_t* pixels, const vertex& v0, const vertex& v1,
                                                 const vertex& v2, const uniforms& un)
{
    if (!pixels || !un.texture || un.texture_width <= 0 || un.texture_height <= 0 ||
        int64_t{un.texture_width} * un.texture_height > INT32_MAX)
        return;
    shifted p[3];
    const vertex* in[3] = {&v0, &v1, &v2};
    for (int i = 0; i < 3; ++i) {
        shifted& q = p[i];
        q.X = in[i]->x + 0.5f;
        q.Y = in[i]->y + 0.5f;
        if (!(std::fabs(q.X) < COORD_LIMIT && std::fabs(q.Y) < COORD_LIMIT))
            return;
        q.iz = 1.0f / in[i]->z;
        q.uz = q.iz * in[i]->u;
        q.vz = q.iz * in[i]->v;
    }
    if (p[0].Y > p[1].Y)
        std::swap(p[0], p[1]);
    if (p[0].Y > p[2].Y)
        std::swap(p[0], p[2]);
    if (p[1].Y > p[2].Y)
        std::swap(p[1], p[2]);
    const shifted& t = p[0];
    const shifted& m = p[1];
    const shifted& b = p[2];
    const int32_t ytop = static_cast<int32_t>(t.Y), ymid = static_cast<int32_t>(m.Y),
                  ybot = static_cast<int32_t>(b.Y);
    if (ytop == ymid && ymid == ybot)
        return;
    const int32_t xt = static_cast<int32_t>(t.X), xm = static_cast<int32_t>(m.X), xb = static_cast<int32_t>(b.X);
    if (xt == xm && xm == xb)
        return;
    const float area = (b.X - t.X) * (m.Y - t.Y) - (m.X - t.X) * (b.Y - t.Y);
    if (area == 0.0f)
        return;
    const float k = 1.0f / area;

    setup_state s{};
    auto ddx = [&](float qt, float qm, float qb) { return ((qb - qt) * (m.Y - t.Y) - (qm - qt) * (b.Y - t.Y)) * k; };
    auto ddy = [&](float qt, float qm, float qb) { return ((qm - qt) * (b.X - t.X) - (qb - qt) * (m.X - t.X)) * k; };
    s.diz_dx = ddx(t.iz, m.iz, b.iz);
    s.duz_dx = ddx(t.uz, m.uz, b.uz);
    s.dvz_dx = ddx(t.vz, m.vz, b.vz);
    const float diz_dy = ddy(t.iz, m.iz, b.iz);
    const float duz_dy = ddy(t.uz, m.uz, b.uz);
    const float dvz_dy = ddy(t.vz, m.vz, b.vz);
    s.diz_block = s.diz_dx * 256.0f;
    s.duz_block = s.duz_dx * 256.0f;
    s.dvz_block = s.dvz_dx * 256.0f;

    const float slope_tm = m.Y > t.Y ? (m.X - t.X) / (m.Y - t.Y) : 0.0f;
    const float slope_tb = b.Y > t.Y ? (b.X - t.X) / (b.Y - t.Y) : 0.0f;
    const float slope_mb = b.Y > m.Y ? (b.X - m.X) / (b.Y - m.Y) : 0.0f;
    bool mid_left = slope_tb > slope_tm;
    if (t.Y == m.Y)
        mid_left = t.X > m.X;
    if (m.Y == b.Y)
        mid_left = b.X > m.X;

    // First sample row of an edge: the centre of pixel row trunc(Y).
    const float ptop = 1.0f - (t.Y - static_cast<float>(ytop));
    const float pmid = 1.0f - (m.Y - static_cast<float>(ymid));

    auto left_edge = [&](float slope, float pre, const shifted& from) {
        s.left_slope = slope;
        s.left_diz = slope * s.diz_dx + diz_dy;
        s.left_duz = slope * s.duz_dx + duz_dy;
        s.left_dvz = slope * s.dvz_dx + dvz_dy;
        s.left_x = pre * slope + from.X;
        s.left_iz = pre * s.left_diz + from.iz;
        s.left_uz = pre * s.left_duz + from.uz;
        s.left_vz = pre * s.left_dvz + from.vz;
    };
    auto right_edge = [&](float slope, float pre, const shifted& from) {
        s.right_slope = slope;
        s.right_x = pre * slope + from.X;
    };

    const texel_maps& maps = texel_maps_for(un.texture_width, un.texture_height);
    const texel_window tw{un.texture, maps.rows, maps.cols};
    if (!mid_left) {
        left_edge(slope_tb, ptop, t);
        if (ytop < ymid) {
            right_edge(slope_tm, ptop, t);
            rows<F>(pixels, ytop, ymid, s, tw, un);
        }
        if (ymid < ybot) {
            right_edge(slope_mb, pmid, m);
            rows<F>(pixels, ymid, ybot, s, tw, un);
        }
    } else {
        right_edge(slope_tb, ptop, t);
        if (ytop < ymid) {
            left_edge(slope_tm, ptop, t);
            rows<F>(pixels, ytop, ymid, s, tw, un);
        }
        if (ymid < ybot) {
            left_edge(slope_mb, pmid, m);
            rows<F>(pixels, ymid, ybot, s, tw, un);
        }
    }
}

#if VELMAR_FILL_AVX2
// The same code built for AVX2 (the float set-up and the integer pixel loop
// give the same results in either build: no contraction, no reassociation).
template <uint32_t F>
[[gnu::target("avx2"), gnu::noinline]] void triangle_avx2(uint32_t* pixels, const vertex& v0, const vertex& v1,
                                                          const vertex& v2, const uniforms& un)
{
    triangle_body<F>(pixels, v0, v1, v2, un);
}
#endif

template <uint32_t F>
void triangle(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2, const uniforms& un)
{
#if VELMAR_FILL_AVX2
    if (render_fill::fill_lanes == 8) {
        triangle_avx2<F>(pixels, v0, v1, v2, un);
        return;
    }
#endif
    triangle_body<F>(pixels, v0, v1, v2, un);
}

template void triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE>(uint32_t*, const vertex&, const vertex&, const vertex&,
                                                            const uniforms&);
template void triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_MODULATE>(uint32_t*, const vertex&,
                                                                              const vertex&, const vertex&,
                                                                              const uniforms&);
template void triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_ALPHA>(uint32_t*, const vertex&, const vertex&,
                                                                           const vertex&, const uniforms&);
template void triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_MODULATE | RENDER_ALPHA>(
    uint32_t*, const vertex&, const vertex&, const vertex&, const uniforms&);

} // namespace render_ptex

using render_ptex::triangle;
using render_ptex::uniforms;
using render_ptex::vertex;

void tri_ptex(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1, float z1,
              float u1, float v1, float x2, float y2, float z2, float u2, float v2, const uint32_t* texture,
              int texture_width, int texture_height)
{
    triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE>(pixels, {x0, y0, z0, u0, v0}, {x1, y1, z1, u1, v1},
                                                  {x2, y2, z2, u2, v2},
                                                  {texture, texture_width, texture_height, 0, 0, 0, 256});
}

void tri_ptexmod(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1, float z1,
                 float u1, float v1, float x2, float y2, float z2, float u2, float v2, const uint32_t* texture,
                 int texture_width, int texture_height, int r, int g, int b)
{
    triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_MODULATE>(
        pixels, {x0, y0, z0, u0, v0}, {x1, y1, z1, u1, v1}, {x2, y2, z2, u2, v2},
        {texture, texture_width, texture_height, r, g, b, 256});
}

void tri_ptex_alpha(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1,
                    float z1, float u1, float v1, float x2, float y2, float z2, float u2, float v2,
                    const uint32_t* texture, int texture_width, int texture_height, int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_ALPHA>(
        pixels, {x0, y0, z0, u0, v0}, {x1, y1, z1, u1, v1}, {x2, y2, z2, u2, v2},
        {texture, texture_width, texture_height, 0, 0, 0, alpha});
}

void tri_ptexmod_alpha(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1,
                       float z1, float u1, float v1, float x2, float y2, float z2, float u2, float v2,
                       const uint32_t* texture, int texture_width, int texture_height, int r, int g, int b,
                       int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_PERSPECTIVE | RENDER_MODULATE | RENDER_ALPHA>(
        pixels, {x0, y0, z0, u0, v0}, {x1, y1, z1, u1, v1}, {x2, y2, z2, u2, v2},
        {texture, texture_width, texture_height, r, g, b, alpha});
}
