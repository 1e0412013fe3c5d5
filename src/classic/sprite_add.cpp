// gtex_add_sprite: additive blit of a whole sprite into a 512-wide target.
// The viewport test of every pixel becomes one clipped rectangle; each kept pixel
// is the byte-wise unsigned saturating sum of target and sprite, top byte included.
#include "classic/primitives.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t add_saturate(uint32_t a, uint32_t b)
{
    // Per byte: the low 7 bits add without carry out of the byte; the top bit of each
    // byte and its carry decide the overflow, which becomes 0xFF.
    uint32_t sum = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    uint32_t top = (a ^ b ^ sum) & 0x80808080u; // top bit of the true byte sum (mod 256)
    uint32_t carry = ((a & b) | ((a | b) & sum)) & 0x80808080u; // carry out of each byte
    uint32_t result = (sum & 0x7F7F7F7Fu) | top;
    uint32_t overflow = (carry >> 7) * 0xFFu;
    return result | overflow;
}

} // namespace

void gtex_add_sprite(gtex dest, gtex sprite, int x, int y)
{
    const int64_t c_first = std::max<int64_t>(0, int64_t{1} - x);
    const int64_t c_end = std::min<int64_t>(sprite.width, int64_t{512} - x);
    const int64_t r_first = std::max<int64_t>(0, int64_t{1} - y);
    const int64_t r_end = std::min<int64_t>(sprite.height, int64_t{288} - y);
    if (c_first >= c_end || r_first >= r_end)
        return;
    for (int64_t r = r_first; r < r_end; ++r) {
        uint32_t* d = dest.pixels + row_offset_512[y + r] + x;
        const uint32_t* s = sprite.pixels + r * sprite.width;
        int64_t c = c_first;
#if defined(__SSE2__)
        for (; c + 4 <= c_end; c += 4) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + c));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_adds_epu8(a, b));
        }
#endif
        for (; c < c_end; ++c)
            d[c] = add_saturate(d[c], s[c]);
    }
}
