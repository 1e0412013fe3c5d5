// The SIMD combiners, written once over a small set of vector operations (O) and
// instantiated for SSE2 (combine_sse2.cpp) and AVX2 (combine_avx2.cpp). The including
// file defines COMBINE_TARGET (empty, or the AVX2 target attribute) and O before
// including this; everything here has internal linkage.
//
// Channel arithmetic runs in 16-bit lanes without unpacking: x & 0x00FF00FF holds blue
// and red, x >> 8 (per 16-bit lane) holds green and the top byte. Every formula below
// keeps its exact result under 65 536, so the 16-bit products and sums are exact.
#pragma once
#include "image/combine_kernels.h"

#include <cstdint>

namespace {

template <class Ops>
struct kernels {
    using v = typename Ops::v;
    static constexpr int P = Ops::pixels; // pixels per vector

    COMBINE_TARGET static void crossfade(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level)
    {
        const int l = level & 255;
        const v w1 = Ops::set16(static_cast<int16_t>(l)), w0 = Ops::set16(static_cast<int16_t>(255 - l));
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i), dv = Ops::load(d + i);
            const v rb = Ops::srl16_8(Ops::add16(Ops::mul16(Ops::and_(sv, rbm), w1), Ops::mul16(Ops::and_(dv, rbm), w0)));
            const v ga = Ops::add16(Ops::mul16(Ops::srl16_8(sv), w1), Ops::mul16(Ops::srl16_8(dv), w0));
            Ops::store(out + i, Ops::or_(rb, Ops::and_(ga, gm)));
        }
        combine_spans_scalar.crossfade(out + i, d + i, s + i, n - i, level);
    }

    COMBINE_TARGET static void add(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        int32_t i = 0;
        for (; i + 2 * P <= n; i += 2 * P) {
            Ops::store(out + i, Ops::addsat8(Ops::load(d + i), Ops::load(s + i)));
            Ops::store(out + i + P, Ops::addsat8(Ops::load(d + i + P), Ops::load(s + i + P)));
        }
        for (; i + P <= n; i += P)
            Ops::store(out + i, Ops::addsat8(Ops::load(d + i), Ops::load(s + i)));
        combine_spans_scalar.add(out + i, d + i, s + i, n - i);
    }

    COMBINE_TARGET static void add_masked(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v colour = Ops::set32(0x00FFFFFF), zero = Ops::set32(0);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i);
            const v sum = Ops::and_(Ops::addsat8(Ops::load(d + i), sv), colour);
            const v keep = Ops::eq32(sv, zero);
            Ops::store(out + i, Ops::or_(Ops::and_(keep, Ops::load(out + i)), Ops::andnot(keep, sum)));
        }
        combine_spans_scalar.add_masked(out + i, d + i, s + i, n - i);
    }

    // d + (((s - d) * a) >> 8) == (d * (256 - a) + s * a) >> 8: the left side's floor
    // division by 256 of 256 d + (s - d) a, all terms non-negative and below 65 281.
    COMBINE_TARGET static void alpha_over(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00), full = Ops::set16(256);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i), dv = Ops::load(d + i);
            const v a1 = Ops::srl32_24(sv);
            const v a = Ops::or_(a1, Ops::sll32_16(a1)); // alpha in both 16-bit lanes
            const v na = Ops::sub16(full, a);
            const v rb = Ops::srl16_8(Ops::add16(Ops::mul16(Ops::and_(dv, rbm), na), Ops::mul16(Ops::and_(sv, rbm), a)));
            const v ga = Ops::add16(Ops::mul16(Ops::srl16_8(dv), na), Ops::mul16(Ops::srl16_8(sv), a));
            Ops::store(out + i, Ops::or_(rb, Ops::and_(ga, gm)));
        }
        combine_spans_scalar.alpha_over(out + i, d + i, s + i, n - i);
    }

    COMBINE_TARGET static void multiply(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i), dv = Ops::load(d + i);
            const v rb = Ops::srl16_8(Ops::mul16(Ops::and_(dv, rbm), Ops::and_(sv, rbm)));
            const v ga = Ops::mul16(Ops::srl16_8(dv), Ops::srl16_8(sv));
            Ops::store(out + i, Ops::or_(rb, Ops::and_(ga, gm)));
        }
        combine_spans_scalar.multiply(out + i, d + i, s + i, n - i);
    }

    COMBINE_TARGET static void level_difference(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n,
                                                int level)
    {
        const int lc = level < LEVEL_MIN ? LEVEL_MIN : (level > LEVEL_MAX ? LEVEL_MAX : level);
        const v l = Ops::set16(static_cast<int16_t>(lc)), zero = Ops::set32(0), top = Ops::set16(255);
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00), am = Ops::set32(static_cast<int32_t>(0xFF000000u));
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i), dv = Ops::load(d + i);
            // min(255, max(0, l - s) + max(0, d - l)) in signed 16-bit lanes (|terms| <= 1020)
            const v srb = Ops::and_(sv, rbm), drb = Ops::and_(dv, rbm);
            const v rb = Ops::min16(top, Ops::add16(Ops::max16(zero, Ops::sub16(l, srb)), Ops::max16(zero, Ops::sub16(drb, l))));
            const v sga = Ops::srl16_8(sv), dga = Ops::srl16_8(dv);
            const v ga = Ops::min16(top, Ops::add16(Ops::max16(zero, Ops::sub16(l, sga)), Ops::max16(zero, Ops::sub16(dga, l))));
            const v keep = Ops::and_(Ops::load(out + i), am);
            Ops::store(out + i, Ops::or_(Ops::or_(rb, Ops::and_(Ops::sll16_8(ga), gm)), keep));
        }
        combine_spans_scalar.level_difference(out + i, d + i, s + i, n - i, level);
    }

    COMBINE_TARGET static void trail(uint32_t* out_src, uint32_t* out_dst, const uint32_t* d, const uint32_t* s,
                                     int32_t n, int halvings)
    {
        const int k = halvings < 0 ? 0 : (halvings > TRAIL_MAX_SHIFT ? TRAIL_MAX_SHIFT : halvings);
        const v rbm = Ops::set32(0x00FF00FF), cm = Ops::set32(0x00FFFFFF), am = Ops::set32(static_cast<int32_t>(0xFF000000u));
        const auto sh = Ops::shift_count(k);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i), dv = Ops::load(d + i);
            // d + ((s - d) >> k): the difference is signed, the shift arithmetic.
            const v drb = Ops::and_(dv, rbm);
            const v rb = Ops::add16(drb, Ops::sra16(Ops::sub16(Ops::and_(sv, rbm), drb), sh));
            const v dga = Ops::srl16_8(dv);
            const v ga = Ops::add16(dga, Ops::sra16(Ops::sub16(Ops::srl16_8(sv), dga), sh));
            const v r = Ops::or_(Ops::and_(Ops::or_(rb, Ops::sll16_8(ga)), cm), Ops::and_(sv, am));
            Ops::store(out_src + i, r);
            Ops::store(out_dst + i, r);
        }
        combine_spans_scalar.trail(out_src + i, out_dst + i, d + i, s + i, n - i, halvings);
    }

    COMBINE_TARGET static void negate_rotated(uint32_t* out, const uint32_t* s, int32_t n)
    {
        const v ones = Ops::set32(-1);
        int32_t i = 0;
        for (; i + P <= n; i += P) {
            const v x = Ops::xor_(Ops::load(s + i), ones);
            Ops::store(out + i, Ops::or_(Ops::srl32_8(x), Ops::sll32_24(x)));
        }
        combine_spans_scalar.negate_rotated(out + i, s + i, n - i);
    }

    static constexpr combine_spans table = {crossfade,  add,   add_masked,        alpha_over, multiply,
                                             level_difference, trail, negate_rotated};
};

} // namespace
