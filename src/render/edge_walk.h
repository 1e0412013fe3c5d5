// The triangle walker shared by all integer fillers (see fill_triangle.h).
//
// Set-up: sort by y with three compare-and-swaps (0,1), (0,2), (1,2) that
// exchange whole vertices; per-row edge steps (dq << 16) / dy for x, u, v and
// colours and (dz << 8) / dy for depth, truncating, 0 for a flat edge. Rows run
// from a.y up to but not including c.y: the upper part spans a->b against a->c,
// the lower part restarts the second edge exactly at b. A span covers
// xl = left >> 16 up to but not including xr = right >> 16, with its own
// truncating per-pixel steps.
//
// Outside the contract (vertices off the target) rows and spans are cut to the
// target; the pixels that remain are exactly those the uncut walk would draw.
#pragma once
#include "render/context.h"
#include "render/fill_triangle.h"
#include "render/modes.h"
#include "render/pixel_ops.h"

#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VELMAR_FILL_SSE2 1
#endif

namespace render_fill {

using namespace render_px;

// Coordinates must stay below this so that x << 16 and its differences fit.
constexpr int32_t COORD_LIMIT = 1 << 14;

template <uint32_t F>
struct mode_bits {
    static constexpr bool depth = (F & RENDER_ZBUFFER) != 0;
    static constexpr bool alpha = (F & RENDER_ALPHA) != 0;
    static constexpr bool texture = (F & RENDER_TEXTURE) != 0;
    static constexpr bool modulate = (F & RENDER_MODULATE) != 0;
    static constexpr bool shade = (F & RENDER_GOURAUD) != 0; // interpolated colours
};

// An edge or span point: x, u, v, r, g, b in 16.16, z in 24.8.
struct point {
    int32_t x, z, u, v, r, g, b;
};

template <uint32_t F>
inline point start_at(const vertex& a)
{
    using M = mode_bits<F>;
    point p{};
    p.x = a.x << 16;
    if constexpr (M::depth)
        p.z = a.z << 8;
    if constexpr (M::texture) {
        p.u = a.u << 16;
        p.v = a.v << 16;
    }
    if constexpr (M::shade) {
        p.r = a.r << 16;
        p.g = a.g << 16;
        p.b = a.b << 16;
    }
    return p;
}

template <uint32_t F>
inline point edge_step(const vertex& a, const vertex& b)
{
    using M = mode_bits<F>;
    point s{};
    int32_t dy = b.y - a.y;
    if (dy == 0)
        return s;
    // Truncating quotients (div_exact is `/` without the division instruction).
    s.x = div_exact((b.x - a.x) << 16, dy);
    if constexpr (M::depth)
        s.z = div_exact(wsub(b.z, a.z) << 8, dy);
    if constexpr (M::texture) {
        s.u = div_exact((b.u - a.u) << 16, dy);
        s.v = div_exact((b.v - a.v) << 16, dy);
    }
    if constexpr (M::shade) {
        s.r = div_exact(wsub(b.r, a.r) << 16, dy);
        s.g = div_exact(wsub(b.g, a.g) << 16, dy);
        s.b = div_exact(wsub(b.b, a.b) << 16, dy);
    }
    return s;
}

// p += k * s, wrapping exactly as k single steps would.
template <uint32_t F>
inline void advance(point& p, const point& s, int32_t k)
{
    using M = mode_bits<F>;
    p.x = wadd(p.x, wmul(s.x, k));
    if constexpr (M::depth)
        p.z = wadd(p.z, wmul(s.z, k));
    if constexpr (M::texture) {
        p.u = wadd(p.u, wmul(s.u, k));
        p.v = wadd(p.v, wmul(s.v, k));
    }
    if constexpr (M::shade) {
        p.r = wadd(p.r, wmul(s.r, k));
        p.g = wadd(p.g, wmul(s.g, k));
        p.b = wadd(p.b, wmul(s.b, k));
    }
}

template <uint32_t F>
inline void step(point& p, const point& s)
{
    using M = mode_bits<F>;
    p.x = wadd(p.x, s.x);
    if constexpr (M::depth)
        p.z = wadd(p.z, s.z);
    if constexpr (M::texture) {
        p.u = wadd(p.u, s.u);
        p.v = wadd(p.v, s.v);
    }
    if constexpr (M::shade) {
        p.r = wadd(p.r, s.r);
        p.g = wadd(p.g, s.g);
        p.b = wadd(p.b, s.b);
    }
}

inline int32_t positive_mod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

// The pixel step, one tight loop over m pixels. With WRAP the 16.16 u and v are
// kept inside [0, size << 16) by one conditional subtraction per step (the steps
// are then reduced to [0, size << 16) too), so every texel read is inside the
// texture; without it the caller has checked that the whole run stays inside.
template <uint32_t F, bool WRAP>
inline void run(uint32_t* dst, int32_t* zdst, int32_t m, point p, const point& s, const uniforms& un)
{
    using M = mode_bits<F>;
    [[maybe_unused]] const uint32_t* tex = un.texture;
    [[maybe_unused]] const int32_t tw = un.texture_width;
    [[maybe_unused]] const int32_t ulim = un.texture_width << 16;
    [[maybe_unused]] const int32_t vlim = un.texture_height << 16;
    int32_t z = p.z, u = p.u, v = p.v, r = p.r, g = p.g, b = p.b;
    for (int32_t i = 0; i < m; ++i) {
        uint32_t c;
        if constexpr (M::texture) {
            uint32_t t = tex[(v >> 16) * tw + (u >> 16)];
            if constexpr (M::modulate)
                c = modulate(t, un.r, un.g, un.b);
            else if constexpr (M::shade)
                c = modulate(t, r >> 16, g >> 16, b >> 16);
            else
                c = t;
        } else if constexpr (M::shade) {
            c = compose16(r, g, b);
        } else {
            c = un.colour;
        }
        const uint32_t old = dst[i];
        if constexpr (M::alpha)
            c = blend(c, old, un.alpha);
        if constexpr (M::depth && M::texture) {
            if (z >= zdst[i]) { // an empty word (INT32_MIN) always passes
                dst[i] = c;
                zdst[i] = z;
            }
        } else if constexpr (M::depth) {
            // Selects rather than a branch: the outcome changes from triangle to
            // triangle and a mispredicted jump costs more than the two stores.
            const int32_t oz = zdst[i];
            const bool pass = z >= oz; // an empty word (INT32_MIN) always passes
            dst[i] = pass ? c : old;
            zdst[i] = pass ? z : oz;
        } else {
            dst[i] = c;
        }
        if constexpr (M::depth)
            z = wadd(z, s.z);
        if constexpr (M::texture) {
            u = wadd(u, s.u);
            v = wadd(v, s.v);
            if constexpr (WRAP) {
                u -= (u >= ulim) ? ulim : 0;
                v -= (v >= vlim) ? vlim : 0;
            }
        }
        if constexpr (M::shade) {
            r = wadd(r, s.r);
            g = wadd(g, s.g);
            b = wadd(b, s.b);
        }
    }
}

#if VELMAR_FILL_SSE2
// Opaque flat and Gouraud modes, four pixels at a time on groups aligned to
// columns 4k of the row (the row length is a multiple of 4, so a group never
// leaves its row). Lanes outside [x0, x1) and lanes that fail the depth test
// are written back unchanged; every lane carries exactly the value the scalar
// loop would have at its column (the same wrapping 32-bit adds), so the result
// is identical bit for bit to run<F, false>.
template <uint32_t F>
constexpr bool has_simd_run = !mode_bits<F>::texture && !mode_bits<F>::alpha;

// Lanes v + (k - back) * d for k = 0..3: the value at column xa + k.
inline __m128i lanes(int32_t v, int32_t d, int32_t back)
{
    const int32_t b = wsub(v, wmul(back, d));
    return _mm_setr_epi32(b, wadd(b, d), wadd(b, wmul(d, 2)), wadd(b, wmul(d, 3)));
}

template <uint32_t F>
inline void run_simd(uint32_t* row, int32_t* zrow, int32_t x0, int32_t x1, const point& p, const point& s,
                     const uniforms& un)
{
    using M = mode_bits<F>;
    const int32_t xa = x0 & ~3, back = x0 - xa;
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i first = _mm_set1_epi32(x0), last = _mm_set1_epi32(x1 - 1);
    [[maybe_unused]] __m128i z, dz, r, dr, g, dg, b, db, colour;
    if constexpr (M::depth) {
        z = lanes(p.z, s.z, back);
        dz = _mm_set1_epi32(wmul(s.z, 4));
    }
    if constexpr (M::shade) {
        r = lanes(p.r, s.r, back);
        g = lanes(p.g, s.g, back);
        b = lanes(p.b, s.b, back);
        dr = _mm_set1_epi32(wmul(s.r, 4));
        dg = _mm_set1_epi32(wmul(s.g, 4));
        db = _mm_set1_epi32(wmul(s.b, 4));
    } else {
        colour = _mm_set1_epi32(static_cast<int32_t>(un.colour));
    }
    // One group of four columns from x; `keep` marks lanes that stay as they are.
    auto group = [&](int32_t x, __m128i keep) {
        [[maybe_unused]] __m128i zb;
        if constexpr (M::depth) {
            zb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zrow + x));
            keep = _mm_or_si128(keep, _mm_cmpgt_epi32(zb, z)); // fails when stored > new
        }
        __m128i c;
        if constexpr (M::shade) {
            c = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_srai_epi32(r, 16), 16),
                                          _mm_slli_epi32(_mm_srai_epi32(g, 16), 8)),
                             _mm_srai_epi32(b, 16));
            r = _mm_add_epi32(r, dr);
            g = _mm_add_epi32(g, dg);
            b = _mm_add_epi32(b, db);
        } else {
            c = colour;
        }
        __m128i* px = reinterpret_cast<__m128i*>(row + x);
        const __m128i old = _mm_loadu_si128(px);
        _mm_storeu_si128(px, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, c)));
        if constexpr (M::depth) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zrow + x),
                             _mm_or_si128(_mm_and_si128(keep, zb), _mm_andnot_si128(keep, z)));
            z = _mm_add_epi32(z, dz);
        }
    };
    // Lanes outside [x0, x1), which only the first and the last group have.
    auto outside = [&](int32_t x) {
        const __m128i col = _mm_add_epi32(_mm_set1_epi32(x), lane);
        return _mm_or_si128(_mm_cmpgt_epi32(first, col), _mm_cmpgt_epi32(col, last));
    };
    const int32_t xl = (x1 - 1) & ~3; // group of the last pixel
    group(xa, outside(xa));
    if (xl > xa) {
        for (int32_t x = xa + 4; x < xl; x += 4)
            group(x, _mm_setzero_si128());
        group(xl, outside(xl));
    }
}
#else
template <uint32_t F>
constexpr bool has_simd_run = false;
#endif

template <uint32_t F>
inline void span(uint32_t* row, int32_t* zrow, const point& p, const point& q, const uniforms& un, int32_t width)
{
    using M = mode_bits<F>;
    const point* l = &p;
    const point* rt = &q;
    int32_t xl = p.x >> 16, xr = q.x >> 16;
    if (xl > xr) {
        std::swap(l, rt);
        std::swap(xl, xr);
    }
    int32_t n = xr - xl; // the pixel at xr is never drawn
    if (n == 0)
        return;
    point d{};
    if constexpr (M::depth)
        d.z = div_exact(wsub(rt->z, l->z), n);
    if constexpr (M::texture) {
        d.u = div_exact(rt->u - l->u, n);
        d.v = div_exact(rt->v - l->v, n);
    }
    if constexpr (M::shade) {
        d.r = div_exact(wsub(rt->r, l->r), n);
        d.g = div_exact(wsub(rt->g, l->g), n);
        d.b = div_exact(wsub(rt->b, l->b), n);
    }
    int32_t x0 = xl, x1 = xr < width ? xr : width;
    point s = *l;
    if (x0 < 0) {
        advance<F>(s, d, -x0);
        x0 = 0;
    }
    int32_t m = x1 - x0;
    if (m <= 0)
        return;
    [[maybe_unused]] int32_t* zd = nullptr;
    if constexpr (M::depth)
        zd = zrow + x0;
    if constexpr (M::texture) {
        const int32_t ulim = un.texture_width << 16, vlim = un.texture_height << 16;
        if (s.u < 0 || s.u >= ulim)
            s.u = positive_mod(s.u, ulim);
        if (s.v < 0 || s.v >= vlim)
            s.v = positive_mod(s.v, vlim);
        int64_t ue = s.u + static_cast<int64_t>(m - 1) * d.u;
        int64_t ve = s.v + static_cast<int64_t>(m - 1) * d.v;
        if (ue < 0 || ue >= ulim || ve < 0 || ve >= vlim) {
            d.u = positive_mod(d.u, ulim);
            d.v = positive_mod(d.v, vlim);
            run<F, true>(row + x0, zd, m, s, d, un);
            return;
        }
    }
#if VELMAR_FILL_SSE2
    if constexpr (has_simd_run<F>) {
        if (fill_simd && (width & 3) == 0) {
            run_simd<F>(row, zrow, x0, x1, s, d, un);
            return;
        }
    }
#endif
    run<F, false>(row + x0, zd, m, s, d, un);
}

// Rows [y0, y1) between the edge points e1 and e2, both advanced row by row.
template <uint32_t F>
inline void walk(uint32_t* pixels, int32_t* zbuf, int32_t y0, int32_t y1, point& e1, const point& s1, point& e2,
                 const point& s2, const uniforms& un)
{
    const int32_t width = render_ctx.width;
    int32_t y = y0;
    if (y < 0) { // rows above the target: step the edges past them at once
        int32_t k = (y1 < 0 ? y1 : 0) - y;
        advance<F>(e1, s1, k);
        advance<F>(e2, s2, k);
        y += k;
    }
    int32_t end = y1 < render_ctx.height ? y1 : render_ctx.height;
    if (y >= end)
        return;
    uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    [[maybe_unused]] int32_t* zrow = nullptr;
    if constexpr (mode_bits<F>::depth)
        zrow = zbuf + static_cast<std::ptrdiff_t>(y) * width;
    for (; y < end; ++y) {
        span<F>(row, zrow, e1, e2, un, width);
        step<F>(e1, s1);
        step<F>(e2, s2);
        row += width;
        if constexpr (mode_bits<F>::depth)
            zrow += width;
    }
}

inline bool coord_ok(const vertex& a)
{
    return a.x > -COORD_LIMIT && a.x < COORD_LIMIT && a.y > -COORD_LIMIT && a.y < COORD_LIMIT;
}

// Moves the u (or v) of all three vertices by one multiple of the texture size
// so that the smallest lies in [0, size): the wrapped texels stay the same and
// a triangle already inside the texture is not moved. False when the spread is
// too wide for 16.16.
inline bool shift_into_texture(int32_t& a, int32_t& b, int32_t& c, int32_t size)
{
    int64_t lo = a < b ? (a < c ? a : c) : (b < c ? b : c);
    int64_t hi = a > b ? (a > c ? a : c) : (b > c ? b : c);
    int64_t shift = lo - positive_mod(lo, size);
    if (hi - shift >= COORD_LIMIT * 2)
        return false;
    a = static_cast<int32_t>(a - shift);
    b = static_cast<int32_t>(b - shift);
    c = static_cast<int32_t>(c - shift);
    return true;
}

template <uint32_t F>
void triangle(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2, const uniforms& un)
{
    using M = mode_bits<F>;
    vertex a = v0, b = v1, c = v2;
    if (a.y > b.y)
        std::swap(a, b);
    if (a.y > c.y)
        std::swap(a, c);
    if (b.y > c.y)
        std::swap(b, c);
    if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y))
        return;
    if (!pixels || !coord_ok(a) || !coord_ok(b) || !coord_ok(c))
        return;
    int32_t* zbuf = nullptr;
    if constexpr (M::depth) {
        zbuf = render_ctx.zbuffer;
        if (!zbuf)
            return;
    }
    if constexpr (M::texture) {
        if (!un.texture || un.texture_width <= 0 || un.texture_height <= 0 || un.texture_width >= COORD_LIMIT ||
            un.texture_height >= COORD_LIMIT)
            return;
        if (!shift_into_texture(a.u, b.u, c.u, un.texture_width) ||
            !shift_into_texture(a.v, b.v, c.v, un.texture_height))
            return;
    }
    const point sab = edge_step<F>(a, b), sac = edge_step<F>(a, c), sbc = edge_step<F>(b, c);
    point pab = start_at<F>(a), pac = pab;
    walk<F>(pixels, zbuf, a.y, b.y, pab, sab, pac, sac, un);
    point pbc = start_at<F>(b);
    walk<F>(pixels, zbuf, b.y, c.y, pac, sac, pbc, sbc, un);
}

} // namespace render_fill
