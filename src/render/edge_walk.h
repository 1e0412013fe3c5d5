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
//
// Each mode's entry `triangle<F>` runs one of up to three builds of the same
// walk (fill_lanes): the opaque flat and Gouraud modes for AVX2 with 8-lane
// spans or the baseline with 4-lane spans; the texture modes in the baseline
// build with long spans handed to an 8-lane AVX2 run; or the plain per-pixel
// loop. All give the same pixels and depths.
#pragma once
#include "render/context.h"
#include "render/fill_triangle.h"
#include "render/modes.h"
#include "render/pixel_ops.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#if VELMAR_FILL_AVX2
#include <immintrin.h>
#endif


namespace render_fill {

using namespace render_px;

// The whole walk is inlined into each triangle entry, so that the entry built
// for AVX2 compiles every step of it (and its 8-lane spans) for that processor.
#define VELMAR_WALK_INLINE [[gnu::always_inline]] inline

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
VELMAR_WALK_INLINE point start_at(const vertex& a)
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
VELMAR_WALK_INLINE point edge_step(const vertex& a, const vertex& b)
{
    using M = mode_bits<F>;
    point s{};
    const int32_t dy = b.y - a.y; // 0 for a flat edge: every step is then 0 (div_exact by 0)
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
VELMAR_WALK_INLINE void advance(point& p, const point& s, int32_t k)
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

// a when `first`, else b, field by field (the fields the mode uses).
template <uint32_t F>
VELMAR_WALK_INLINE point pick(bool first, const point& a, const point& b)
{
    using M = mode_bits<F>;
    point p{};
    p.x = first ? a.x : b.x;
    if constexpr (M::depth)
        p.z = first ? a.z : b.z;
    if constexpr (M::texture) {
        p.u = first ? a.u : b.u;
        p.v = first ? a.v : b.v;
    }
    if constexpr (M::shade) {
        p.r = first ? a.r : b.r;
        p.g = first ? a.g : b.g;
        p.b = first ? a.b : b.b;
    }
    return p;
}

template <uint32_t F>
VELMAR_WALK_INLINE void step(point& p, const point& s)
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

VELMAR_WALK_INLINE int32_t positive_mod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

// The pixel step, one tight loop over m pixels. With WRAP the 16.16 u and v are
// kept inside [0, size << 16) by one conditional subtraction per step (the steps
// are then reduced to [0, size << 16) too), so every texel read is inside the
// texture; without it the caller has checked that the whole run stays inside.
template <uint32_t F, bool WRAP>
VELMAR_WALK_INLINE void run(uint32_t* dst, int32_t* zdst, int32_t m, point p, const point& s, const uniforms& un)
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

// Opaque flat and Gouraud modes, N pixels at a time (GCC vector extensions:
// SSE2 for 4 lanes, AVX2 for 8 where the processor has it) on groups aligned to
// columns N * k of the row (the row length is a multiple of N, so a group never
// leaves its row). Lanes outside [x0, x1) and lanes that fail the depth test
// are written back unchanged; every lane carries exactly the value the scalar
// loop has at its column (the same wrapping 32-bit adds, in unsigned lanes), so
// the result is identical bit for bit to run<F, false>.
template <uint32_t F>
constexpr bool has_vector_run = !mode_bits<F>::texture && !mode_bits<F>::alpha;

typedef uint32_t vec4u __attribute__((vector_size(16)));
typedef int32_t vec4i __attribute__((vector_size(16)));
typedef uint32_t vec8u __attribute__((vector_size(32)));
typedef int32_t vec8i __attribute__((vector_size(32)));

template <class U>
struct vector_state {
    U z, dz, r, dr, g, dg, b, db, colour;
};

// 0, 1, ..., N - 1 (variables, not functions: no vector crosses a call).
template <class U>
inline constexpr U lane_index{};
template <>
inline constexpr vec4u lane_index<vec4u> = {0, 1, 2, 3};
template <>
inline constexpr vec8u lane_index<vec8u> = {0, 1, 2, 3, 4, 5, 6, 7};

// Lanes v + (k - back) * d, the value at column xa + k, and the step N * d.
template <class U>
[[gnu::always_inline]] inline void set_lanes(U& out, U& step, int32_t v, int32_t d, int32_t back)
{
    constexpr uint32_t N = sizeof(U) / 4;
    const uint32_t base = static_cast<uint32_t>(wsub(v, wmul(back, d)));
    const U dv = U{} + static_cast<uint32_t>(d); // one broadcast for both
    out = (U{} + base) + lane_index<U> * dv;
    step = dv * N;
}

// One group of N columns from x; `keep` marks lanes that stay as they are.
template <uint32_t F, class U, class I>
[[gnu::always_inline]] inline void vector_group(uint32_t* row, int32_t* zrow, int32_t x, const I& outside,
                                                vector_state<U>& v)
{
    using M = mode_bits<F>;
    I keep = outside;
    [[maybe_unused]] I zb;
    if constexpr (M::depth) {
        __builtin_memcpy(&zb, zrow + x, sizeof zb);
        keep |= zb > (I)v.z; // fails when the stored word is greater (signed)
    }
    U c;
    if constexpr (M::shade) {
        c = ((U)((I)v.r >> 16) << 16) | ((U)((I)v.g >> 16) << 8) | (U)((I)v.b >> 16);
        v.r += v.dr;
        v.g += v.dg;
        v.b += v.db;
    } else {
        c = v.colour;
    }
    U old;
    __builtin_memcpy(&old, row + x, sizeof old);
    const U out = ((U)keep & old) | (~(U)keep & c);
    __builtin_memcpy(row + x, &out, sizeof out);
    if constexpr (M::depth) {
        const I nz = (keep & zb) | (~keep & (I)v.z);
        __builtin_memcpy(zrow + x, &nz, sizeof nz);
        v.z += v.dz;
    }
}

template <uint32_t F, class U, class I>
[[gnu::always_inline]] inline void vector_run(uint32_t* row, int32_t* zrow, int32_t x0, int32_t x1, const point& p,
                                              const point& s, const U& colour)
{
    using M = mode_bits<F>;
    constexpr int32_t N = sizeof(U) / 4;
    const int32_t xa = x0 & -N, back = x0 - xa;
    vector_state<U> v{};
    if constexpr (M::depth)
        set_lanes(v.z, v.dz, p.z, s.z, back);
    if constexpr (M::shade) {
        set_lanes(v.r, v.dr, p.r, s.r, back);
        set_lanes(v.g, v.dg, p.g, s.g, back);
        set_lanes(v.b, v.db, p.b, s.b, back);
    } else {
        v.colour = colour;
    }
    const I lane = (I)lane_index<U>;
    // Lanes outside [x0, x1) only occur in the first and the last group.
    const int32_t xl = (x1 - 1) & -N;
    I col = lane + xa;
    vector_group<F, U, I>(row, zrow, xa, (col < x0) | (col >= x1), v);
    if (xl > xa) {
        for (int32_t x = xa + N; x < xl; x += N)
            vector_group<F, U, I>(row, zrow, x, I{}, v);
        col = lane + xl;
        vector_group<F, U, I>(row, zrow, xl, (col < x0) | (col >= x1), v);
    }
}

#if VELMAR_FILL_AVX2
constexpr int32_t TEXEL_RUN8_MIN = 24;

// Texture modes, 8 pixels at a time, for spans whose texel coordinates stay
// inside the texture. Texels come from a masked gather that reads only the
// lanes being drawn (inside the span and passing the depth test), so lanes past
// the span ends never address the texture. Modulation, blend, depth test and
// stores are the scalar steps lane by lane: the result is that of run<F, false>.
template <uint32_t F>
[[gnu::target("avx2"), gnu::noinline]] void texel_run8(uint32_t* row, int32_t* zrow, int32_t x0, int32_t x1,
                                                       const point& p, const point& s, const uniforms& un)
{
    using M = mode_bits<F>;
    const int32_t xa = x0 & -8, back = x0 - xa;
    vec8u z{}, dz{}, u, du, v, dv, r{}, dr{}, g{}, dg{}, b{}, db{};
    set_lanes(u, du, p.u, s.u, back);
    set_lanes(v, dv, p.v, s.v, back);
    if constexpr (M::depth)
        set_lanes(z, dz, p.z, s.z, back);
    if constexpr (M::shade) {
        set_lanes(r, dr, p.r, s.r, back);
        set_lanes(g, dg, p.g, s.g, back);
        set_lanes(b, db, p.b, s.b, back);
    }
    const vec8i lane = (vec8i)lane_index<vec8u>;
    const vec8i stride = vec8i{} + un.texture_width;
    const int* texels = reinterpret_cast<const int*>(un.texture);
    for (int32_t x = xa; x < x1; x += 8) {
        const vec8i col = lane + x;
        vec8i keep = (col < x0) | (col >= x1);
        [[maybe_unused]] vec8i zb;
        if constexpr (M::depth) {
            __builtin_memcpy(&zb, zrow + x, sizeof zb);
            keep |= zb > (vec8i)z;
        }
        vec8u old;
        __builtin_memcpy(&old, row + x, sizeof old);
        const vec8i index = ((vec8i)v >> 16) * stride + ((vec8i)u >> 16);
        vec8u c = (vec8u)_mm256_mask_i32gather_epi32((__m256i)old, texels, (__m256i)index, (__m256i)~keep, 4);
        if constexpr (M::modulate || M::shade) {
            vec8i mr, mg, mb;
            if constexpr (M::modulate) {
                mr = vec8i{} + un.r;
                mg = vec8i{} + un.g;
                mb = vec8i{} + un.b;
            } else {
                mr = (vec8i)r >> 16;
                mg = (vec8i)g >> 16;
                mb = (vec8i)b >> 16;
            }
            const vec8i tr = ((vec8i)((c >> 16) & 0xFF) * mr) >> 8;
            const vec8i tg = ((vec8i)((c >> 8) & 0xFF) * mg) >> 8;
            const vec8i tb = ((vec8i)(c & 0xFF) * mb) >> 8;
            c = ((vec8u)tr << 16) | ((vec8u)tg << 8) | (vec8u)tb;
        }
        if constexpr (M::alpha) {
            const vec8i sr = (vec8i)((c >> 16) & 0xFF), sg = (vec8i)((c >> 8) & 0xFF), sb = (vec8i)(c & 0xFF);
            const vec8i or_ = (vec8i)((old >> 16) & 0xFF), og = (vec8i)((old >> 8) & 0xFF), ob = (vec8i)(old & 0xFF);
            const vec8i a = vec8i{} + un.alpha;
            const vec8i nr = or_ + (((sr - or_) * a) >> 8);
            const vec8i ng = og + (((sg - og) * a) >> 8);
            const vec8i nb = ob + (((sb - ob) * a) >> 8);
            c = ((vec8u)nr << 16) | ((vec8u)ng << 8) | (vec8u)nb;
        }
        const vec8u out = ((vec8u)keep & old) | (~(vec8u)keep & c);
        __builtin_memcpy(row + x, &out, sizeof out);
        if constexpr (M::depth) {
            const vec8i nz = (keep & zb) | (~keep & (vec8i)z);
            __builtin_memcpy(zrow + x, &nz, sizeof nz);
            z += dz;
        }
        u += du;
        v += dv;
        if constexpr (M::shade) {
            r += dr;
            g += dg;
            b += db;
        }
    }
}
#endif

// The flat colour in every lane of the vector runs, built once per triangle.
template <int L>
using lane_colour = std::conditional_t<L == 8, vec8u, vec4u>;

template <uint32_t F, int L>
VELMAR_WALK_INLINE void span(uint32_t* row, int32_t* zrow, const point& p, const point& q, const uniforms& un,
                             int32_t width, [[maybe_unused]] const lane_colour<L>& colour)
{
    using M = mode_bits<F>;
    // The left and right ends by value (selects, not pointers, so that both
    // stay in registers).
    const bool flip = (p.x >> 16) > (q.x >> 16);
    const point l = pick<F>(flip, q, p), rt = pick<F>(flip, p, q);
    const int32_t xl = l.x >> 16, xr = rt.x >> 16;
    int32_t n = xr - xl; // the pixel at xr is never drawn
    if (n == 0)
        return;
    point d{};
    if constexpr (M::depth)
        d.z = div_exact(wsub(rt.z, l.z), n);
    if constexpr (M::texture) {
        d.u = div_exact(rt.u - l.u, n);
        d.v = div_exact(rt.v - l.v, n);
    }
    if constexpr (M::shade) {
        d.r = div_exact(wsub(rt.r, l.r), n);
        d.g = div_exact(wsub(rt.g, l.g), n);
        d.b = div_exact(wsub(rt.b, l.b), n);
    }
    int32_t x0 = xl, x1 = xr < width ? xr : width;
    point s = l;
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
#if VELMAR_FILL_AVX2
    if constexpr (M::texture && L >= 4) {
        // Short spans are quicker in the per-pixel loop than through the set-up of lanes and gathers.
        if (fill_lanes == 8 && m >= TEXEL_RUN8_MIN && (width & 7) == 0) {
            texel_run8<F>(row, zrow, x0, x1, s, d, un);
            return;
        }
    }
#endif
    if constexpr (has_vector_run<F> && L == 8) {
        // The row length is a multiple of 8 (triangle_avx2 sees to it).
        vector_run<F, vec8u, vec8i>(row, zrow, x0, x1, s, d, colour);
        return;
    }
    if constexpr (has_vector_run<F> && L == 4) {
        if ((width & 3) == 0) {
            vector_run<F, vec4u, vec4i>(row, zrow, x0, x1, s, d, colour);
            return;
        }
    }
    run<F, false>(row + x0, zd, m, s, d, un);
}

// Rows [y0, y1) between the edge points e1 and e2, both advanced row by row.
template <uint32_t F, int L>
VELMAR_WALK_INLINE void walk(uint32_t* pixels, int32_t* zbuf, int32_t y0, int32_t y1, point& e1, const point& s1, point& e2,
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
    const lane_colour<L> colour = lane_colour<L>{} + un.colour;
    for (; y < end; ++y) {
        span<F, L>(row, zrow, e1, e2, un, width, colour);
        step<F>(e1, s1);
        step<F>(e2, s2);
        row += width;
        if constexpr (mode_bits<F>::depth)
            zrow += width;
    }
}

VELMAR_WALK_INLINE bool coord_ok(const vertex& a)
{
    return a.x > -COORD_LIMIT && a.x < COORD_LIMIT && a.y > -COORD_LIMIT && a.y < COORD_LIMIT;
}

// Moves the u (or v) of all three vertices by one multiple of the texture size
// so that the smallest lies in [0, size): the wrapped texels stay the same and
// a triangle already inside the texture is not moved. False when the spread is
// too wide for 16.16.
VELMAR_WALK_INLINE bool shift_into_texture(int32_t& a, int32_t& b, int32_t& c, int32_t size)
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

// Exchanges a and b when a.y > b.y, on the fields the mode reads, without a
// branch (the order of the vertices varies from triangle to triangle).
template <uint32_t F>
VELMAR_WALK_INLINE void order(vertex& a, vertex& b)
{
    using M = mode_bits<F>;
    // All ones when the pair is out of order; a masked xor exchanges (the
    // compiler makes conditional moves of it, where plain selects became jumps).
    const uint32_t swap = 0u - static_cast<uint32_t>(a.y > b.y);
    auto sel = [swap](int32_t& p, int32_t& q) {
        const uint32_t t = (static_cast<uint32_t>(p) ^ static_cast<uint32_t>(q)) & swap;
        p = static_cast<int32_t>(static_cast<uint32_t>(p) ^ t);
        q = static_cast<int32_t>(static_cast<uint32_t>(q) ^ t);
    };
    sel(a.x, b.x);
    sel(a.y, b.y);
    if constexpr (M::depth)
        sel(a.z, b.z);
    if constexpr (M::texture) {
        sel(a.u, b.u);
        sel(a.v, b.v);
    }
    if constexpr (M::shade) {
        sel(a.r, b.r);
        sel(a.g, b.g);
        sel(a.b, b.b);
    }
}

// L: pixels per step of the opaque flat and Gouraud spans (1, 4 or 8).
template <uint32_t F, int L>
VELMAR_WALK_INLINE void triangle_body(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2,
                                      const uniforms& un)
{
    using M = mode_bits<F>;
    vertex a = v0, b = v1, c = v2;
    order<F>(a, b);
    order<F>(a, c);
    order<F>(b, c);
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
    // A copy the stores of the walk cannot alias, so that its values stay in registers.
    const uniforms u = un;
    point pab = start_at<F>(a), pac = pab;
    walk<F, L>(pixels, zbuf, a.y, b.y, pab, sab, pac, sac, u);
    point pbc = start_at<F>(b);
    walk<F, L>(pixels, zbuf, b.y, c.y, pac, sac, pbc, sbc, u);
}

#if VELMAR_FILL_AVX2
template <uint32_t F>
[[gnu::target("avx2"), gnu::noinline]] void triangle_avx2(uint32_t* pixels, const vertex& v0, const vertex& v1,
                                                          const vertex& v2, const uniforms& un)
{
    // 8-pixel groups need rows of a multiple of 8; other rows take 4 at a time.
    if ((render_ctx.width & 7) == 0)
        triangle_body<F, 8>(pixels, v0, v1, v2, un);
    else
        triangle_body<F, 4>(pixels, v0, v1, v2, un);
}
#endif

template <uint32_t F>
void triangle(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2, const uniforms& un)
{
    if constexpr (has_vector_run<F>) {
#if VELMAR_FILL_AVX2
        if (fill_lanes == 8) {
            triangle_avx2<F>(pixels, v0, v1, v2, un);
            return;
        }
#endif
    }
    if (fill_lanes >= 4) {
        triangle_body<F, 4>(pixels, v0, v1, v2, un);
        return;
    }
    triangle_body<F, 1>(pixels, v0, v1, v2, un);
}

} // namespace render_fill
