/*
 * Draws a grey plasma by adding three moving windows onto two precomputed byte tables.
 * plasma_init_tables must fill both tables first; gtex_plasma then turns the time into three
 * window origins and walks them down the tables in step, handing each row to plasma_row. That
 * sums, shifts and limits the values, with SSE2 where allowed and a scalar loop for the rest. No
 * state is kept, so the picture depends only on the arguments.
 */
#include "image/plasma.h"

#include "image/combine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define VELMAR_PLASMA_SSE2 1
#endif

namespace {

// One row: v = min(255, (a + b3 + b2) >> shift) in all four bytes of each pixel.
void plasma_row(uint32_t* out, const uint8_t* pa, const uint8_t* pb3, const uint8_t* pb2, int n, int shift)
{
    int x = 0;
#if defined(VELMAR_PLASMA_SSE2)
    // When scalar is selected x stays 0 and the loop at the end does the whole row; otherwise it
    // finishes the last zero to fifteen pixels.
    if (combine_active_isa() != combine_isa::scalar) {
        // Sixteen pixels a step: sums in 16-bit lanes (at most 381), the saturating pack
        // is the limit at 255, then each byte is spread over its pixel's four bytes.
        const __m128i z = _mm_setzero_si128(), count = _mm_cvtsi32_si128(shift);
        for (; x + 16 <= n; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + x));
            const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb3 + x));
            const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb2 + x));
            const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b3, z)),
                                             _mm_unpacklo_epi8(b2, z));
            const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b3, z)),
                                             _mm_unpackhi_epi8(b2, z));
            // The pack reads its lanes as signed, which is harmless for sums this small. A count
            // above 15 gives 0, as the scalar shift does for the same sums.
            const __m128i v = _mm_packus_epi16(_mm_srl_epi16(lo, count), _mm_srl_epi16(hi, count));
            const __m128i v2lo = _mm_unpacklo_epi8(v, v), v2hi = _mm_unpackhi_epi8(v, v);
            __m128i* o = reinterpret_cast<__m128i*>(out + x);
            _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(v2lo, v2lo));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(v2lo, v2lo));
            _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(v2hi, v2hi));
            _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(v2hi, v2hi));
        }
    }
#endif
    for (; x < n; ++x) {
        // 100 + 120 + 127 = 347 gives 255 at shift 0; at shift 1 it gives 173, stored as
        // 0xADADADAD.
        const uint32_t v = std::min<uint32_t>(255u, (uint32_t{pa[x]} + pb3[x] + pb2[x]) >> shift);
        out[x] = v * 0x01010101u;
    }
}

} // namespace

void plasma_init_tables(uint8_t* a, uint8_t* b)
{
    const float k57 = 0.017543859779834747f; // close to 1/57
    const float k74 = 0.013513513840734959f; // close to 1/74
    for (int r = 0; r < PLASMA_TABLE_HEIGHT; ++r)
        for (int c = 0; c < PLASMA_TABLE_WIDTH; ++c) {
            const double x = 512 - c, y = 288 - r;
            const int i = r * PLASMA_TABLE_WIDTH + c;
            // Rings around column 512, row 288, where the value is 64. Entries of both tables stay
            // within 1..127, which is what bounds the three-way sum at 381.
            a[i] = static_cast<uint8_t>(static_cast<int>(64 + 63 * std::sin(std::hypot(x, y) * 0.0625)));
            // The divisors wc and wr swing within 20..42 and 22..52, so neither division below can
            // meet zero.
            const double wc = 31 + 11 * std::sin(static_cast<double>(static_cast<float>(c) * k57));
            const double wr = 37 + 15 * std::cos(static_cast<double>(static_cast<float>(r) * k74));
            b[i] = static_cast<uint8_t>(static_cast<int>(64 + 63 * std::cos(r / wc) * std::sin(c / wr)));
        }
}

void gtex_plasma(gtex dst, const uint8_t* a, const uint8_t* b, float time, int shift)
{
    const double t = time;
    // Every x lands in 1..511 and every y in 1..287, so no origin is negative. At time 0, x1 = 511
    // and y1 = 144, making o1 = 144 * 1024 + 511 = 147967.
    const int x1 = 256 + static_cast<int>(255 * std::cos(0.97 * t));
    const int x2 = 256 - static_cast<int>(255 * std::sin(1.14 * t));
    const int x3 = 256 - static_cast<int>(255 * std::sin(1.37 * t));
    const int y1 = 144 + static_cast<int>(143 * std::sin(1.23 * t));
    const int y2 = 144 + static_cast<int>(143 * std::cos(0.75 * t));
    const int y3 = 144 + static_cast<int>(143 * std::cos(1.08 * t));
    int64_t o1 = y1 * 1024 + x1, o2 = y2 * 1024 + x2, o3 = y3 * 1024 + x3;
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined.
    const int sh = std::clamp(shift, 0, 31);
    const int w = dst.width;
    if (w <= 0)
        return;
    const int64_t reach = std::max({o1, o2, o3}) + w; // one past the last read of the first row
    uint32_t* out = dst.pixels;
    int64_t left = dst.count;
    for (int y = 0; y < dst.height && left > 0; ++y) {
        // All three windows advance equally, so the one furthest along at the start stays furthest
        // and one test covers them all. Rows past the table's end leave dst unchanged.
        if (reach + int64_t{y} * (w + 512) > PLASMA_TABLE_SIZE)
            break;
        const int n = static_cast<int>(std::min<int64_t>(w, left));
        plasma_row(out, a + o1, b + o3, b + o2, n, sh);
        // For a 512-wide dst this is one 1024-entry table row, the stride used for the origins.
        o1 += w + 512;
        o2 += w + 512;
        o3 += w + 512;
        out += n;
        left -= n;
    }
}
