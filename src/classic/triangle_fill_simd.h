// The two triangle fillers of the classic objects share one edge walker, written
// once here and compiled four times: plainly (triangle_fill.cpp), with BMI2 for
// the texel index (triangle_fill_bmi2.cpp), and with AVX2 forming each textured
// triangle's spans eight rows at a time, with and without BMI2
// (triangle_fill_avx2.cpp, triangle_fill_avx2_plain.cpp). The including file
// defines FILL_TARGET (empty, or the target attribute), FILL_PEXT (0 or 1) and
// optionally FILL_ROW_BLOCKS (1) first; everything here has internal linkage.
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
#ifndef FILL_ROW_BLOCKS
#define FILL_ROW_BLOCKS 0
#endif
#include "classic/primitives.h"
#include "classic/texture_span.h"
#include "classic/triangle_fill.h"
#include "render/pixel_ops.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include <utility>
#if FILL_PEXT || FILL_ROW_BLOCKS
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

// The texel of pixel k of a span, u and v at pixel 0.
#if FILL_PEXT
// u and v in one word: bits 0..23 of u at 0..23, bits 0..23 of v at 40..63, so
// that one add steps both; u's carries pile up in bits 24..39, room for 65535
// steps, more than any span takes. The index bits (16..23 of each) sit at
// 16..23 and 56..63, and one bit extract joins them into v * 256 + u.
struct texel_walk {
    uint64_t uv, step;

    texel_walk(uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : uv((static_cast<uint64_t>(v) << 40) | (u & 0xFFFFFFu)),
          step((static_cast<uint64_t>(dv) << 40) | (du & 0xFFFFFFu))
    {
    }
    FILL_TARGET uint32_t at(const uint32_t* texture, int k) const
    {
        return texture[_pext_u64(uv + static_cast<uint64_t>(k) * step, 0xFF000000'00FF0000u)];
    }
    void skip(int k) { uv += static_cast<uint64_t>(k) * step; }
};
#else
struct texel_walk {
    uint32_t u, v, du, dv;

    uint32_t at(const uint32_t* texture, int k) const
    {
        const uint32_t uu = u + du * static_cast<uint32_t>(k), vv = v + dv * static_cast<uint32_t>(k);
        return texture[((vv >> 8) & 0xFF00u) | ((uu >> 16) & 0xFFu)];
    }
    void skip(int k)
    {
        u += du * static_cast<uint32_t>(k);
        v += dv * static_cast<uint32_t>(k);
    }
};
#endif

// Four texels from w's place into out[0..3], gathered in a register and written
// by one store: a store a pixel is the slower of the two.
[[gnu::always_inline]] FILL_TARGET inline void put_four(uint32_t* out, const texel_walk& w, const uint32_t* texture)
{
    const __m128i four = _mm_setr_epi32(static_cast<int>(w.at(texture, 0)), static_cast<int>(w.at(texture, 1)),
                                        static_cast<int>(w.at(texture, 2)), static_cast<int>(w.at(texture, 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
}

// n pixels (0 or more) from out, u and v at the first one.
[[gnu::always_inline]] FILL_TARGET inline void textured_span(uint32_t* out, int n, const uint32_t* texture,
                                                             uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
{
#if FILL_PEXT || FILL_ROW_BLOCKS
    // Four pixels at a step, the last four ending at the span's end (writing again
    // the ones they share with the step before, the same texels), and spans
    // below four as pixels 0, 1 and n - 1 (again some the same): the loop's
    // count then changes every four pixels of width, every few rows of a
    // triangle, not every row, and its last branch is mispredicted that rarely.
    if (n <= 0)
        return;
#if !FILL_PEXT
    if (n >= TEXTURE_SPAN_VECTOR_MIN) {
        texture_span(out, n, texture, u, v, du, dv);
        return;
    }
#endif
    texel_walk w{u, v, du, dv};
    if (n < 4) {
        const int second = std::min(1, n - 1), last = n - 1;
        const uint32_t t0 = w.at(texture, 0), t1 = w.at(texture, second), t2 = w.at(texture, last);
        out[0] = t0;
        out[second] = t1;
        out[last] = t2;
        return;
    }
    texel_walk end = w;
    end.skip(n - 4);
    for (int k = 0; k + 4 < n; k += 4) {
        put_four(out + k, w, texture);
        w.skip(4);
    }
    put_four(out + n - 4, end, texture);
#else
    if (n >= TEXTURE_SPAN_VECTOR_MIN) {
        texture_span(out, n, texture, u, v, du, dv);
        return;
    }
    // Short spans stay in line: a call and a vector set-up cost more than they save.
    for (int i = 0; i < n; ++i) {
        out[i] = texture[((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu)];
        u += du;
        v += dv;
    }
#endif
}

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
        textured_span(row + xs, static_cast<int>(xe - xs), texture, u, v, du, dv);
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

#if FILL_ROW_BLOCKS
// Exact truncating quotients of four int32 lanes by four positive ones: a
// quotient that is no integer lies at least 1 / b from every integer, farther
// than the rounding of the double quotient moves it for |a| below 2^53, so
// truncating the double gives the quotient of `/`.
FILL_TARGET inline __m128i block_divide4(__m128i a, __m128i b)
{
    return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(a), _mm256_cvtepi32_pd(b)));
}

FILL_TARGET inline __m256i block_divide(__m256i a, __m256i b)
{
    const __m128i lo = block_divide4(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b));
    const __m128i hi = block_divide4(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Lane k: value + k * step, wrapping.
FILL_TARGET inline __m256i block_rows(int32_t value, int32_t step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(value),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step)));
}

FILL_TARGET inline __m256i block_step(int32_t step)
{
    return _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(step) * 8u));
}

// The spans of the rows of a 32-bit textured triangle: for row FIRST_ROW + i,
// its first pixel's offset, its length (0 or less: nothing), u and v at its
// first pixel and their steps, as fill_span forms them. About 7 KB, on the stack.
struct span_rows {
    static constexpr int SIZE = END_ROW - FIRST_ROW + 8; // room for a block of 8 from the last row
    int32_t start[SIZE], n[SIZE];
    uint32_t u[SIZE], v[SIZE], du[SIZE], dv[SIZE];
};

// The rows [y_top, y_end) between edges a and b into `rows`, eight at a time in
// vector lanes (lane k holding row y + k; lanes past the part's end are formed
// too and left to be overwritten or unused).
FILL_TARGET inline void span_rows_part(span_rows& rows, edge<int32_t> a, edge<int32_t> b, int32_t y_top,
                                       int32_t y_end)
{
    int32_t y = std::max(y_top, FIRST_ROW);
    const int32_t end = std::min(y_end, END_ROW);
    if (y >= end)
        return;
    a.advance(y - y_top);
    b.advance(y - y_top);
    __m256i ax = block_rows(a.x, a.dx), au = block_rows(a.u, a.du), av = block_rows(a.v, a.dv);
    __m256i bx = block_rows(b.x, b.dx), bu = block_rows(b.u, b.du), bv = block_rows(b.v, b.dv);
    const __m256i sax = block_step(a.dx), sau = block_step(a.du), sav = block_step(a.dv);
    const __m256i sbx = block_step(b.dx), sbu = block_step(b.du), sbv = block_step(b.dv);
    for (; y < end; y += 8) {
        const __m256i a_left = _mm256_cmpgt_epi32(bx, ax);
        const __m256i lx = _mm256_min_epi32(ax, bx), rx = _mm256_max_epi32(ax, bx);
        const __m256i lu = _mm256_blendv_epi8(bu, au, a_left), ru = _mm256_blendv_epi8(au, bu, a_left);
        const __m256i lv = _mm256_blendv_epi8(bv, av, a_left), rv = _mm256_blendv_epi8(av, bv, a_left);
        const __m256i xl = _mm256_srai_epi32(lx, 16), xr = _mm256_srai_epi32(rx, 16);
        const __m256i xs = _mm256_max_epi32(xl, _mm256_set1_epi32(FIRST_COL));
        const __m256i xe = _mm256_min_epi32(xr, _mm256_set1_epi32(END_COL));
        // Rows of width 0 (and lanes past the part) have no pixels; 1 keeps their
        // quotients finite.
        const __m256i width = _mm256_max_epi32(_mm256_sub_epi32(xr, xl), _mm256_set1_epi32(1));
        const __m256i du = block_divide(_mm256_sub_epi32(ru, lu), width);
        const __m256i dv = block_divide(_mm256_sub_epi32(rv, lv), width);
        const __m256i skip = _mm256_sub_epi32(xs, xl);
        const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row_offset_512 + y));
        const int i = y - FIRST_ROW;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.n + i), _mm256_sub_epi32(xe, xs));
        // (xs is past the row's end only where the span is empty: cut there, the
        // offset still points into the target.)
        const __m256i first = _mm256_min_epi32(xs, _mm256_set1_epi32(END_COL));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.start + i), _mm256_add_epi32(offsets, first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.u + i), _mm256_add_epi32(lu, _mm256_mullo_epi32(du, skip)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.v + i), _mm256_add_epi32(lv, _mm256_mullo_epi32(dv, skip)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.du + i), du);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.dv + i), dv);
        ax = _mm256_add_epi32(ax, sax);
        au = _mm256_add_epi32(au, sau);
        av = _mm256_add_epi32(av, sav);
        bx = _mm256_add_epi32(bx, sbx);
        bu = _mm256_add_epi32(bu, sbu);
        bv = _mm256_add_epi32(bv, sbv);
    }
}

// A 32-bit textured triangle: every row's span formed first (the upper part's
// rows, then the lower part's, which follow them), then drawn in one loop, so
// that no row waits on the one before it for its start, length and steps.
FILL_TARGET inline void fill_triangle_rows(uint32_t* pixels, const uint32_t* texture, const corner<int32_t>& p0,
                                           const corner<int32_t>& p1, const corner<int32_t>& p2)
{
    span_rows rows;
    edge<int32_t> e02(p0, p2, true), e01(p0, p1, true), e12(p1, p2, true);
    span_rows_part(rows, e01, e02, p0.y, p1.y);
    e02.advance(p1.y - p0.y);
    span_rows_part(rows, e12, e02, p1.y, p2.y);
    const int first = std::max(p0.y, FIRST_ROW) - FIRST_ROW, end = std::min(p2.y, END_ROW) - FIRST_ROW;
    for (int i = first; i < end; ++i)
        textured_span(pixels + rows.start[i], rows.n[i], texture, rows.u[i], rows.v[i], rows.du[i], rows.dv[i]);
}
#endif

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
#if FILL_ROW_BLOCKS
    if constexpr (Textured && sizeof(I) == 4) {
        fill_triangle_rows(pixels, texture, p0, p1, p2);
        return;
    }
#endif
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

// The triangles of a list with the filler in line, colours[i] for the flat one.
template <bool Textured>
FILL_TARGET void fill_list(uint32_t* pixels, const uint32_t* texture, const fill_face* faces,
                           const uint32_t* colours, int count)
{
    for (int i = 0; i < count; ++i) {
        const fill_corner &a = faces[i].a, &b = faces[i].b, &c = faces[i].c;
        const int k[12] = {a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v, c.x, c.y, c.u, c.v};
        fill_any<Textured>(pixels, texture, k, Textured ? 0 : colours[i]);
    }
}

} // namespace

// The two entries of the textured filler's form that the including file compiles,
// one triangle and a list: fill_textured_triangle_FORM and fill_textured_triangles_FORM.
#define FILL_TEXTURED_ENTRIES(FORM)                                                                                  \
    void fill_textured_triangle_##FORM(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1,     \
                                       int x2, int y2, int u0, int v0, int u1, int v1, int u2, int v2)                \
    {                                                                                                                 \
        const int c[12] = {x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2};                                           \
        fill_any<true>(pixels, texture, c, 0);                                                                        \
    }                                                                                                                 \
    void fill_textured_triangles_##FORM(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count) \
    {                                                                                                                 \
        fill_list<true>(pixels, texture, faces, nullptr, count);                                                      \
    }
