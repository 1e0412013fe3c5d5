// Scalar combiners: the literal per-channel formulas. They are the reference the SIMD
// forms are tested against, the kernels for the tails of SIMD spans, and the whole
// implementation on processors without SIMD.
#include "image/combine.h"
#include "image/combine_kernels.h"

#include <algorithm>
#include <cstring>

namespace {

// Shifts 0, 8, 16 and 24 select blue, green, red and the top byte.
inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

// The weights add up to 255 but the sum is divided by 256, so 255 faded into 255 gives 65025 >> 8
// = 254 at every level.
void crossfade_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level)
{
    // Two lanes at once: red and blue in 0xFF00FF, green in 0xFF00. The products
    // stay below 65 536 per lane, so the lanes never carry into one another.
    const uint32_t l = static_cast<uint32_t>(level) & 0xFFu;
    const uint32_t m = 255u - l;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t sv = s[i], dv = d[i];
        // The outer mask removes the fraction bits of red that the shift moves into green's place.
        // Neither mask covers the top byte, which therefore ends as 0.
        const uint32_t rb = (((sv & 0xFF00FFu) * l + (dv & 0xFF00FFu) * m) >> 8) & 0xFF00FFu;
        const uint32_t g = (((sv & 0xFF00u) * l + (dv & 0xFF00u) * m) >> 8) & 0xFF00u;
        out[i] = rb | g;
    }
}

// Each byte is capped by itself, the top one included: 200 + 100 gives 255 and nothing carries
// into the next channel.
void add_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t dv = d[i], sv = s[i];
        uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8)
            r |= std::min(255u, channel(dv, sh) + channel(sv, sh)) << sh;
        out[i] = r;
    }
}

void add_masked_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t sv = s[i];
        // The test covers all four bytes, so 0xFF000000 is not skipped: it keeps the colours of d
        // but sets the top byte to 0. A skipped pixel keeps what out held, which may differ from
        // d.
        if (sv == 0)
            continue;
        const uint32_t dv = d[i];
        uint32_t r = 0;
        for (int sh = 0; sh < 24; sh += 8)
            r |= std::min(255u, channel(dv, sh) + channel(sv, sh)) << sh;
        out[i] = r;
    }
}

// The result stays between d and s, so no clamp is needed. Rounding down makes the two directions
// differ at a = 255: from 0 toward 255 it reaches 254, but from 255 toward 0 it reaches 0.
void alpha_over_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t dv = d[i], sv = s[i];
        const int32_t a = static_cast<int32_t>(sv >> 24);
        uint32_t r = 0;
        for (int sh = 0; sh < 24; sh += 8) {
            const int32_t dc = static_cast<int32_t>(channel(dv, sh));
            const int32_t sc = static_cast<int32_t>(channel(sv, sh));
            // Signed product, arithmetic shift: rounds toward minus infinity.
            r |= static_cast<uint32_t>(dc + (((sc - dc) * a) >> 8)) << sh;
        }
        out[i] = r;
    }
}

void multiply_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t dv = d[i], sv = s[i];
        uint32_t r = 0;
        for (int sh = 0; sh < 24; sh += 8) {
            // s / 256 * d is exact in float (s * d < 2^24), so this is (s * d) >> 8.
            const float f = static_cast<float>(channel(sv, sh)) * 0.00390625f * static_cast<float>(channel(dv, sh));
            // The cast truncates, so 255 times 255 gives 254, and multiplying by white darkens
            // every channel that is not 0 by one.
            r |= static_cast<uint32_t>(static_cast<int32_t>(f)) << sh;
        }
        out[i] = r;
    }
}

void level_difference_span(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level)
{
    // 64-bit so that no level overflows the differences.
    const int64_t lv = level;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t dv = d[i], sv = s[i];
        // Read before out[i] is written, as the top byte comes from out and not from d or s.
        uint32_t r = out[i] & 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
            const int64_t dc = channel(dv, sh), sc = channel(sv, sh);
            // With level 100, s = 30 and d = 180 this is 70 + 80 = 150. A source above the level
            // or a destination below it adds nothing.
            const int64_t v = std::min<int64_t>(255, std::max<int64_t>(0, lv - sc) + std::max<int64_t>(0, dc - lv));
            r |= static_cast<uint32_t>(v) << sh;
        }
        out[i] = r;
    }
}

void trail_span(uint32_t* out_src, uint32_t* out_dst, const uint32_t* d, const uint32_t* s, int32_t n,
                int halvings)
{
    // Besides changing no result, the limit keeps the shift below 32, where a larger count would
    // be undefined.
    const int k = std::clamp(halvings, 0, TRAIL_MAX_SHIFT);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t dv = d[i], sv = s[i];
        uint32_t r = sv & 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
            const int32_t dc = static_cast<int32_t>(channel(dv, sh));
            const int32_t e = static_cast<int32_t>(channel(sv, sh)) - dc;
            // The arithmetic shift matches repeated halving that rounds down. For d = 100 and s =
            // 97, one halving gives 100 + (-3 >> 1) = 98; many give 99, because a negative
            // difference never shifts past -1.
            r |= static_cast<uint32_t>(dc + (e >> k)) << sh;
        }
        // Both inputs were read into locals first, so either output may be the same run as d or s.
        out_src[i] = r;
        out_dst[i] = r;
    }
}

// 0x11223344 inverts to 0xEEDDCCBB, and turning that one byte down gives 0xBBEEDDCC.
void negate_rotated_span(uint32_t* out, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = s[i];
        const uint32_t b = v & 0xFFu, g = (v >> 8) & 0xFFu, r = (v >> 16) & 0xFFu, a = v >> 24;
        out[i] = ((255u - b) << 24) | ((255u - a) << 16) | ((255u - r) << 8) | (255u - g);
    }
}

// One channel traced: trail 100, source 200 and one halving give 150, which is stored in the
// trail; a fade of 128 adds only 75 to out. Without a fade the source's top byte is added to out's
// as well; with one, out's top byte stays.
void trail_add_span(uint32_t* out, uint32_t* trail, uint32_t* s, int32_t n, int halvings, int source, int fade)
{
    const uint32_t l = static_cast<uint32_t>(fade) & 0xFFu;
    const int k = std::clamp(halvings, 0, TRAIL_MAX_SHIFT);
    for (int32_t i = 0; i < n; ++i) {
        // The source test comes first so that s, which may be null for TRAIL_BLACK, is not
        // touched.
        const uint32_t tv = trail[i], sv = source == TRAIL_BLACK ? 0u : s[i], ov = out[i];
        uint32_t mixed = sv & 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
            const int32_t tc = static_cast<int32_t>(channel(tv, sh));
            mixed |= static_cast<uint32_t>(tc + ((static_cast<int32_t>(channel(sv, sh)) - tc) >> k)) << sh;
        }
        // Black cross-faded toward the trail: the crossfade's lanes with a destination of 0.
        const uint32_t added =
            fade < 0 ? mixed : ((((mixed & 0xFF00FFu) * l) >> 8) & 0xFF00FFu) | ((((mixed & 0xFF00u) * l) >> 8) & 0xFF00u);
        uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8)
            r |= std::min(255u, channel(ov, sh) + channel(added, sh)) << sh;
        // The trail keeps the unfaded mix, so the fade level of one call does not darken what the
        // next call starts from.
        trail[i] = mixed;
        out[i] = r;
        if (source == TRAIL_CLEAR)
            s[i] = 0;
    }
}

// A zero or negative count passes through unchanged and makes the span loops run no times.
int32_t walk_count(gtex dst, gtex src) { return std::min(dst.count, src.count); }

} // namespace

// The entries are positional and must follow the member order of combine_spans. Several share one
// signature, so swapping add and multiply, for example, would still compile.
const combine_spans combine_spans_scalar = {
    crossfade_span, add_span,          add_masked_span, alpha_over_span,
    multiply_span,  level_difference_span, trail_span,  negate_rotated_span,
    trail_add_span,
};

void gtex_crossfade_scalar(gtex dst, gtex src, int level)
{
    crossfade_span(dst.pixels, dst.pixels, src.pixels, walk_count(dst, src), level);
}

void gtex_add_scalar(gtex dst, gtex src) { add_span(dst.pixels, dst.pixels, src.pixels, walk_count(dst, src)); }

// Reads the destination through alias and writes through pixels. Where these are different blocks,
// pixels with a zero source keep the value in dst.pixels.
void gtex_add_masked_scalar(gtex dst, gtex src)
{
    add_masked_span(dst.pixels, dst.alias, src.pixels, walk_count(dst, src));
}

void gtex_alpha_over_scalar(gtex dst, gtex src)
{
    alpha_over_span(dst.pixels, dst.alias, src.alias, walk_count(dst, src));
}

void gtex_multiply_scalar(gtex dst, gtex src)
{
    multiply_span(dst.pixels, dst.pixels, src.pixels, walk_count(dst, src));
}

void gtex_level_difference_scalar(gtex dst, gtex src, int level)
{
    level_difference_span(dst.pixels, dst.alias, src.alias, walk_count(dst, src), level);
}

// gtex_trail falls back to this form for partly overlapping images, where a pass may read pixels
// it has already written and the closed form would give another result.
void gtex_trail_scalar(gtex dst, gtex src, int n)
{
    // The literal definition: n passes of halving into the source, then the copy.
    const int32_t count = walk_count(dst, src);
    for (int pass = 0; pass < n; ++pass)
        for (int32_t i = 0; i < count; ++i) {
            // Each pass reads back the src.alias values left by the pass before; with n <= 0 the
            // loop is skipped and only the copy remains.
            const uint32_t dv = dst.alias[i], sv = src.alias[i];
            uint32_t r = sv & 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8)
                r |= ((channel(dv, sh) + channel(sv, sh)) >> 1) << sh;
            src.alias[i] = r;
        }
    // The guard matters because a negative count would turn into a huge size_t. The copy reads
    // src.pixels, so it carries the halved values only where src.alias refers to the same block.
    if (count > 0)
        std::memmove(dst.pixels, src.pixels, static_cast<size_t>(count) * 4);
}

void gtex_negate_rotated_scalar(gtex dst, gtex src)
{
    negate_rotated_span(dst.pixels, src.pixels, walk_count(dst, src));
}
