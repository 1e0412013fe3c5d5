// The two triangle fillers of the classic objects share one edge walker, written
// once here and compiled twice: plainly (triangle_fill.cpp) and with BMI2 for the
// short textured spans (triangle_fill_bmi2.cpp). The including file defines
// FILL_TARGET (empty, or the target attribute) and FILL_PEXT (0 or 1) first;
// everything here has internal linkage.
//
// Vertices are ordered by y; edges 0-1 and 0-2 bound the upper part (rows y0 up
// to y1), edges 1-2 and 0-2 the lower part (rows y1 up to y2); row y2 is never
// drawn. Edge x (and, for the textured filler, u and v) are 16.16 fixed point,
// each starting at its upper vertex and stepping by ((end - start) << 16) / height
// per row, the division truncating toward zero. A span runs from the left edge's
// x >> 16 up to but excluding the right edge's.
//
// Only rows 1..287 and columns 1..511 are visited: the edge values of the first
// visible row are formed as start + slope * rows, which equals the sum the row
// loop would have stepped, and the span is cut to the viewport with u and v moved
// on by the same number of steps. The 16.16 values are 32-bit for triangles
// whose coordinates are all within +-16384 and 64-bit otherwise, so that points
// far off screen cannot overflow them; where both apply they agree bit for bit.
#pragma once
#include "classic/primitives.h"
#include "classic/texture_span.h"
#include "render/pixel_ops.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include <utility>
#if FILL_PEXT
#include <immintrin.h>
#endif

namespace {

// Truncating division with a positive divisor; in 32 bits whenever both values
// fit, through the exact reciprocal multiply the renderer uses for divisors
// below 4096 (the same quotient as `/`, without a divide instruction per row).
inline int32_t divide(int32_t a, int32_t b) { return render_px::div_exact(a, b); }

inline int64_t divide(int64_t a, int64_t b)
{
    if (a == static_cast<int32_t>(a) && b >= 1 && b == static_cast<int32_t>(b))
        return render_px::div_exact(static_cast<int32_t>(a), static_cast<int32_t>(b));
    return a / b;
}

// I is the width of the 16.16 values: int32_t when every corner coordinate
// lies in SMALL_MIN..SMALL_MAX (then every edge value stays between its two
// ends' values, below 2^30 in size, and every difference below 2^31), else
// int64_t. Both give the same values, bit for bit, where the first applies.
constexpr int SMALL_MIN = -16384, SMALL_MAX = 16383;

template <class I>
struct corner {
    I x, y, u, v;
};

template <class I>
struct edge {
    I x, u, v;    // 16.16 at the current row
    I dx, du, dv; // 16.16 per row

    edge(const corner<I>& s, const corner<I>& e, bool textured)
    {
        I h = e.y - s.y;
        x = s.x * 65536;
        u = s.u * 65536;
        v = s.v * 65536;
        dx = h ? divide(static_cast<I>((e.x - s.x) * 65536), h) : 0;
        du = textured && h ? divide(static_cast<I>((e.u - s.u) * 65536), h) : 0;
        dv = textured && h ? divide(static_cast<I>((e.v - s.v) * 65536), h) : 0;
    }

    void advance(I rows)
    {
        x += dx * rows;
        u += du * rows;
        v += dv * rows;
    }
};

constexpr int FIRST_ROW = 1, END_ROW = 288, FIRST_COL = 1, END_COL = 512;

template <class I, bool Textured>
[[gnu::always_inline]] FILL_TARGET inline void fill_span(uint32_t* row, const uint32_t* texture, const edge<I>& a,
                                                         const edge<I>& b, uint32_t colour)
{
    const bool a_left = a.x < b.x;
    const edge<I>& l = a_left ? a : b;
    const edge<I>& r = a_left ? b : a;
    const I xl = l.x >> 16, xr = r.x >> 16;
    const I xs = std::max(xl, static_cast<I>(FIRST_COL)), xe = std::min(xr, static_cast<I>(END_COL));
    if (xs >= xe)
        return;
    if constexpr (Textured) {
        const I width = xr - xl;
        // Steps per pixel; the texel uses bits 16..23 only, so u and v run in 32-bit
        // wrapping arithmetic, which keeps those bits whatever the span's length.
        const uint32_t du = static_cast<uint32_t>(divide(static_cast<I>(r.u - l.u), width));
        const uint32_t dv = static_cast<uint32_t>(divide(static_cast<I>(r.v - l.v), width));
        const uint32_t u = static_cast<uint32_t>(l.u) + du * static_cast<uint32_t>(xs - xl);
        const uint32_t v = static_cast<uint32_t>(l.v) + dv * static_cast<uint32_t>(xs - xl);
        const int n = static_cast<int>(xe - xs);
        if (n >= TEXTURE_SPAN_VECTOR_MIN) {
            texture_span(row + xs, n, texture, u, v, du, dv);
        } else {
            // Short spans stay in line: a call and a vector set-up cost more than they save.
            uint32_t* out = row + xs;
#if FILL_PEXT
            // u and v in one word: bits 0..23 of u at 0..23, bits 0..23 of v at 40..63,
            // stepped by one add; u's carries pile up in bits 24..39, far more room than
            // a short span needs. The index bits (16..23 of each) sit at 16..23 and
            // 56..63, and one bit extract joins them into v * 256 + u.
            uint64_t uv = (static_cast<uint64_t>(v) << 40) | (u & 0xFFFFFFu);
            const uint64_t step = (static_cast<uint64_t>(dv) << 40) | (du & 0xFFFFFFu);
            for (int i = 0; i < n; ++i) {
                out[i] = texture[_pext_u64(uv, 0xFF000000'00FF0000u)];
                uv += step;
            }
#else
            uint32_t uu = u, vv = v;
            for (int i = 0; i < n; ++i) {
                out[i] = texture[((vv >> 8) & 0xFF00u) | ((uu >> 16) & 0xFFu)];
                uu += du;
                vv += dv;
            }
#endif
        }
    } else {
        (void)texture;
        const int begin = static_cast<int>(xs), end = static_cast<int>(xe);
        if (end - begin < 4) {
            for (int x = begin; x < end; ++x)
                row[x] = colour;
            return;
        }
        // Four at a time, the last four ending at the span's end (stores only: a
        // read of pixels a neighbouring span has just written would wait for them).
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        for (int x = begin; x + 4 < end; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + end - 4), c);
    }
}

// Rows [y_top, y_end) between edges a and b, both valid at row y_top.
template <class I, bool Textured>
[[gnu::always_inline]] FILL_TARGET inline void fill_part(uint32_t* pixels, const uint32_t* texture, edge<I> a,
                                                         edge<I> b, I y_top, I y_end, uint32_t colour)
{
    I y = std::max(y_top, static_cast<I>(FIRST_ROW));
    const I end = std::min(y_end, static_cast<I>(END_ROW));
    if (y >= end)
        return;
    a.advance(y - y_top);
    b.advance(y - y_top);
    for (; y < end; ++y) {
        fill_span<I, Textured>(pixels + row_offset_512[y], texture, a, b, colour);
        a.advance(1);
        b.advance(1);
    }
}

template <class I, bool Textured>
[[gnu::always_inline]] FILL_TARGET inline void fill_triangle(uint32_t* pixels, const uint32_t* texture, corner<I> p0,
                                                            corner<I> p1, corner<I> p2, uint32_t colour)
{
    if (p1.y < p0.y)
        std::swap(p0, p1);
    if (p2.y < p0.y)
        std::swap(p0, p2);
    if (p2.y < p1.y)
        std::swap(p1, p2);
    // Nothing to draw when the rows y0..y2-1 miss 1..287, or when every corner lies
    // at or left of column 1 or at or right of column 512: each edge value lies
    // between its ends' values, so every span then starts at or past its clipped end.
    if (p2.y <= FIRST_ROW || p0.y >= END_ROW)
        return;
    const I xmin = std::min({p0.x, p1.x, p2.x}), xmax = std::max({p0.x, p1.x, p2.x});
    if (xmax <= FIRST_COL || xmin >= END_COL)
        return;
    edge<I> e02(p0, p2, Textured), e01(p0, p1, Textured), e12(p1, p2, Textured);
    fill_part<I, Textured>(pixels, texture, e01, e02, p0.y, p1.y, colour);
    e02.advance(p1.y - p0.y); // the long edge continues into the lower part
    fill_part<I, Textured>(pixels, texture, e12, e02, p1.y, p2.y, colour);
}

inline bool small(int v) { return v >= SMALL_MIN && v <= SMALL_MAX; }

template <bool Textured>
FILL_TARGET void fill_any(uint32_t* pixels, const uint32_t* texture, const int (&c)[12], uint32_t colour)
{
    bool fits = true;
    for (int v : c)
        fits = fits && small(v);
    if (fits)
        fill_triangle<int32_t, Textured>(pixels, texture, {c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]},
                                         {c[8], c[9], c[10], c[11]}, colour);
    else
        fill_triangle<int64_t, Textured>(pixels, texture, {c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]},
                                         {c[8], c[9], c[10], c[11]}, colour);
}

} // namespace
