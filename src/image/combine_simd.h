// The SIMD combiners, written once over a small set of vector operations (Ops) and
// instantiated for SSE2 (combine_sse2.cpp) and AVX2 (combine_avx2.cpp). The including
// file defines COMBINE_TARGET (empty, or the AVX2 target attribute) and Ops before
// including this; everything here has internal linkage.
//
// Channel arithmetic mostly runs in 16-bit lanes without unpacking: x & 0x00FF00FF holds
// blue and red, x >> 8 (per 16-bit lane) holds green and the top byte. Every formula keeps
// its exact result inside the lane, so the 16-bit products and sums are exact.
#pragma once
#include "image/combine_kernels.h"

#include <cstdint>

namespace {

// Pixels before p reaches a whole vector's alignment. The kernels peel them off with the
// scalar form so that the vector stores (and, for images of one alignment, the loads)
// never straddle cache lines: malloc's 16-byte blocks otherwise split every other
// 32-byte access.
inline int32_t head_of(const uint32_t* p, int32_t n, int vector_bytes)
{
    const auto misalign = reinterpret_cast<uintptr_t>(p) & static_cast<uintptr_t>(vector_bytes - 1);
    const int32_t h = misalign == 0 ? 0 : static_cast<int32_t>((static_cast<uintptr_t>(vector_bytes) - misalign) / 4);
    return h < n ? h : n;
}

template <class Ops>
struct kernels {
    using v = typename Ops::v;
    static constexpr int P = Ops::pixels; // pixels per vector
    static constexpr int B = P * 4;

    COMBINE_TARGET static void crossfade(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level)
    {
        const int l = level & 255;
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.crossfade(out, d, s, i, level);
        if constexpr (Ops::has_maddubs) {
            // Bytes made signed (x - 128) and paired (s, d) meet the weights (L, 255 - L):
            // one multiply-add gives L s + (255 - L) d - 128 * 255, which lies in
            // -32 640 .. 32 385, so it never saturates; adding 32 640 back leaves the
            // exact sum (at most 65 025) in an unsigned 16-bit lane.
            const v w = Ops::set16(static_cast<int16_t>(l | ((255 - l) << 8)));
            const v sign = Ops::set32(static_cast<int32_t>(0x80808080u)), bias = Ops::set16(32640);
            const v colour = Ops::set32(0x00FFFFFF);
            for (; i + P <= n; i += P) {
                const v sx = Ops::xor_(Ops::load(s + i), sign), dx = Ops::xor_(Ops::load(d + i), sign);
                const v lo = Ops::srl16_8(Ops::add16(Ops::maddubs(w, Ops::unpacklo8(sx, dx)), bias));
                const v hi = Ops::srl16_8(Ops::add16(Ops::maddubs(w, Ops::unpackhi8(sx, dx)), bias));
                Ops::store(out + i, Ops::and_(Ops::packus16(lo, hi), colour));
            }
        } else {
            const v w1 = Ops::set16(static_cast<int16_t>(l)), w0 = Ops::set16(static_cast<int16_t>(255 - l));
            const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
            for (; i + P <= n; i += P) {
                const v sv = Ops::load(s + i), dv = Ops::load(d + i);
                const v rb = Ops::srl16_8(Ops::add16(Ops::mul16(Ops::and_(sv, rbm), w1), Ops::mul16(Ops::and_(dv, rbm), w0)));
                const v ga = Ops::add16(Ops::mul16(Ops::srl16_8(sv), w1), Ops::mul16(Ops::srl16_8(dv), w0));
                Ops::store(out + i, Ops::or_(rb, Ops::and_(ga, gm)));
            }
        }
        combine_spans_scalar.crossfade(out + i, d + i, s + i, n - i, level);
    }

    COMBINE_TARGET static void add(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.add(out, d, s, i);
        if (out == d) {
            // In place, black runs of the source leave the destination as it is: they
            // are passed over without reading it (pictures added over a frame are
            // mostly black).
            for (; i + 2 * P <= n; i += 2 * P) {
                const v s0 = Ops::load(s + i), s1 = Ops::load(s + i + P);
                if (Ops::all_zero(Ops::or_(s0, s1)))
                    continue;
                Ops::store(out + i, Ops::addsat8(Ops::load(d + i), s0));
                Ops::store(out + i + P, Ops::addsat8(Ops::load(d + i + P), s1));
            }
        }
        for (; i + P <= n; i += P)
            Ops::store(out + i, Ops::addsat8(Ops::load(d + i), Ops::load(s + i)));
        combine_spans_scalar.add(out + i, d + i, s + i, n - i);
    }

    COMBINE_TARGET static void add_masked(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v colour = Ops::set32(0x00FFFFFF), zero = Ops::set32(0);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.add_masked(out, d, s, i);
        if (out == d) {
            // In place, a zero source adds nothing, so only the top byte differs: it is
            // cleared where the source is not 0 and kept where it is.
            const v top = Ops::set32(static_cast<int32_t>(0xFF000000u));
            for (; i + P <= n; i += P) {
                const v sv = Ops::load(s + i);
                const v mask = Ops::or_(colour, Ops::and_(Ops::eq32(sv, zero), top));
                Ops::store(out + i, Ops::and_(Ops::addsat8(Ops::load(d + i), sv), mask));
            }
        }
        for (; i + P <= n; i += P) {
            const v sv = Ops::load(s + i);
            const v sum = Ops::and_(Ops::addsat8(Ops::load(d + i), sv), colour);
            const v keep = Ops::eq32(sv, zero);
            Ops::store(out + i, Ops::or_(Ops::and_(keep, Ops::load(out + i)), Ops::andnot(keep, sum)));
        }
        combine_spans_scalar.add_masked(out + i, d + i, s + i, n - i);
    }

    // d + (((s - d) * a) >> 8) is (256 d + (s - d) a) >> 8, and 256 d + (s - d) a lies in
    // 0 .. 65 280 (the result is a byte between d and s), so its low 16 bits are the
    // whole value: a wrapping 16-bit multiply-add, then a logical shift, is exact and
    // keeps the rounding toward minus infinity of the arithmetic shift.
    COMBINE_TARGET static void alpha_over(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v rbm = Ops::set32(0x00FF00FF), gam = Ops::set32(static_cast<int32_t>(0xFF00FF00u));
        const v gm = Ops::set32(0x0000FF00);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.alpha_over(out, d, s, i);
        auto one = [&](int32_t j) COMBINE_TARGET {
            const v sv = Ops::load(s + j), dv = Ops::load(d + j);
            const v a = Ops::alpha16(sv); // the pixel's top byte in both of its 16-bit lanes
            const v erb = Ops::sub16(Ops::and_(sv, rbm), Ops::and_(dv, rbm));
            const v rb = Ops::srl16_8(Ops::add16(Ops::sll16_8(dv), Ops::mul16(erb, a)));
            const v ega = Ops::sub16(Ops::srl16_8(sv), Ops::srl16_8(dv));
            const v ga = Ops::add16(Ops::and_(dv, gam), Ops::mul16(ega, a)); // green lands in place
            Ops::store(out + j, Ops::or_(rb, Ops::and_(ga, gm)));
        };
        for (; i + 2 * P <= n; i += 2 * P) {
            one(i);
            one(i + P);
        }
        for (; i + P <= n; i += P)
            one(i);
        combine_spans_scalar.alpha_over(out + i, d + i, s + i, n - i);
    }

    COMBINE_TARGET static void multiply(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n)
    {
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.multiply(out, d, s, i);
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
        const v am = Ops::set32(static_cast<int32_t>(0xFF000000u)), cm = Ops::set32(0x00FFFFFF);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.level_difference(out, d, s, i, level);
        if (level >= 0 && level <= 255) {
            // Within a byte the three clamps are the saturating byte operations.
            const v l = Ops::set32(static_cast<int32_t>(static_cast<uint32_t>(level) * 0x01010101u));
            for (; i + P <= n; i += P) {
                const v r = Ops::addsat8(Ops::subsat8(l, Ops::load(s + i)), Ops::subsat8(Ops::load(d + i), l));
                Ops::store(out + i, Ops::or_(Ops::and_(r, cm), Ops::and_(Ops::load(out + i), am)));
            }
        } else {
            // Signed 16-bit lanes: |terms| <= 1020 with the level limited to -255..510.
            const int lc = level < LEVEL_MIN ? LEVEL_MIN : (level > LEVEL_MAX ? LEVEL_MAX : level);
            const v l = Ops::set16(static_cast<int16_t>(lc)), zero = Ops::set32(0), top = Ops::set16(255);
            const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
            for (; i + P <= n; i += P) {
                const v sv = Ops::load(s + i), dv = Ops::load(d + i);
                const v srb = Ops::and_(sv, rbm), drb = Ops::and_(dv, rbm);
                const v rb = Ops::min16(top, Ops::add16(Ops::max16(zero, Ops::sub16(l, srb)), Ops::max16(zero, Ops::sub16(drb, l))));
                const v sga = Ops::srl16_8(sv), dga = Ops::srl16_8(dv);
                const v ga = Ops::min16(top, Ops::add16(Ops::max16(zero, Ops::sub16(l, sga)), Ops::max16(zero, Ops::sub16(dga, l))));
                const v keep = Ops::and_(Ops::load(out + i), am);
                Ops::store(out + i, Ops::or_(Ops::or_(rb, Ops::and_(Ops::sll16_8(ga), gm)), keep));
            }
        }
        combine_spans_scalar.level_difference(out + i, d + i, s + i, n - i, level);
    }

    // K halvings, each one rounding-up byte average of the complements:
    // ~avg(~d, ~s) = (d + s) >> 1 exactly. The top byte of ~d is made that of ~s, so its
    // average stays the source's. K is at most 8: beyond that halving changes nothing
    // (d + ((s - d) >> n) is the same for every n >= 8).
    template <int K>
    COMBINE_TARGET static void trail_k(uint32_t* out_src, uint32_t* out_dst, const uint32_t* d, const uint32_t* s,
                                       int32_t n)
    {
        const v ones = Ops::set32(-1), am = Ops::set32(static_cast<int32_t>(0xFF000000u));
        int32_t i = head_of(out_dst, n, B);
        combine_spans_scalar.trail(out_src, out_dst, d, s, i, K);
        auto one = [&](int32_t j) COMBINE_TARGET {
            v ns = Ops::xor_(Ops::load(s + j), ones);
            const v nd0 = Ops::xor_(Ops::load(d + j), ones);
            const v nd = Ops::or_(Ops::andnot(am, nd0), Ops::and_(ns, am));
            for (int k = 0; k < K; ++k)
                ns = Ops::avg8(nd, ns);
            const v r = Ops::xor_(ns, ones);
            Ops::store(out_src + j, r);
            Ops::store(out_dst + j, r);
        };
        for (; i + 2 * P <= n; i += 2 * P) {
            one(i);
            one(i + P);
        }
        for (; i + P <= n; i += P)
            one(i);
        combine_spans_scalar.trail(out_src + i, out_dst + i, d + i, s + i, n - i, K);
    }

    COMBINE_TARGET static void trail(uint32_t* out_src, uint32_t* out_dst, const uint32_t* d, const uint32_t* s,
                                     int32_t n, int halvings)
    {
        switch (halvings <= 0 ? 0 : (halvings >= TRAIL_MAX_SHIFT ? TRAIL_MAX_SHIFT : halvings)) {
        case 0: trail_k<0>(out_src, out_dst, d, s, n); break;
        case 1: trail_k<1>(out_src, out_dst, d, s, n); break;
        case 2: trail_k<2>(out_src, out_dst, d, s, n); break;
        case 3: trail_k<3>(out_src, out_dst, d, s, n); break;
        case 4: trail_k<4>(out_src, out_dst, d, s, n); break;
        case 5: trail_k<5>(out_src, out_dst, d, s, n); break;
        case 6: trail_k<6>(out_src, out_dst, d, s, n); break;
        case 7: trail_k<7>(out_src, out_dst, d, s, n); break;
        default: trail_k<8>(out_src, out_dst, d, s, n); break;
        }
    }

    // The trail's closed form (as trail_k) added into out. Runs of 2 P pixels where the
    // source and the trail are both 0 change nothing (the mix is 0, adding it keeps out)
    // and are passed over without a store: the sparse layers leave most of an image so.
    // Fade: the mix is added as black cross-faded toward it at level l (crossfade's
    // lanes with a destination of 0: the products c * l stay inside 16 bits).
    template <int K, int Source, bool Fade>
    COMBINE_TARGET static void trail_add_k(uint32_t* out, uint32_t* trail, uint32_t* s, int32_t n, int fade)
    {
        const v ones = Ops::set32(-1), am = Ops::set32(static_cast<int32_t>(0xFF000000u)), zero = Ops::set32(0);
        const v lv = Ops::set16(static_cast<int16_t>(fade & 255));
        const v rbm = Ops::set32(0x00FF00FF), gm = Ops::set32(0x0000FF00);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.trail_add(out, trail, s, i, K, Source, fade);
        auto mix = [&](v sv, v tv) COMBINE_TARGET {
            v ns = Ops::xor_(sv, ones);
            const v nt = Ops::or_(Ops::andnot(am, Ops::xor_(tv, ones)), Ops::and_(ns, am));
            for (int k = 0; k < K; ++k)
                ns = Ops::avg8(nt, ns);
            return Ops::xor_(ns, ones);
        };
        auto added = [&](v r) COMBINE_TARGET {
            if constexpr (!Fade)
                return r;
            const v rb = Ops::srl16_8(Ops::mul16(Ops::and_(r, rbm), lv));
            return Ops::or_(rb, Ops::and_(Ops::mul16(Ops::srl16_8(r), lv), gm));
        };
        for (; i + 2 * P <= n; i += 2 * P) {
            const v s0 = Source == TRAIL_BLACK ? zero : Ops::load(s + i);
            const v s1 = Source == TRAIL_BLACK ? zero : Ops::load(s + i + P);
            const v t0 = Ops::load(trail + i), t1 = Ops::load(trail + i + P);
            if (Ops::all_zero(Ops::or_(Ops::or_(s0, s1), Ops::or_(t0, t1))))
                continue;
            const v r0 = mix(s0, t0), r1 = mix(s1, t1);
            Ops::store(trail + i, r0);
            Ops::store(trail + i + P, r1);
            Ops::store(out + i, Ops::addsat8(Ops::load(out + i), added(r0)));
            Ops::store(out + i + P, Ops::addsat8(Ops::load(out + i + P), added(r1)));
            if constexpr (Source == TRAIL_CLEAR) {
                Ops::store(s + i, zero);
                Ops::store(s + i + P, zero);
            }
        }
        combine_spans_scalar.trail_add(out + i, trail + i, Source == TRAIL_BLACK ? s : s + i, n - i, K, Source, fade);
    }

    template <int Source, bool Fade>
    COMBINE_TARGET static void trail_add_s(uint32_t* out, uint32_t* trail, uint32_t* s, int32_t n, int halvings,
                                           int fade)
    {
        switch (halvings <= 0 ? 0 : (halvings >= TRAIL_MAX_SHIFT ? TRAIL_MAX_SHIFT : halvings)) {
        case 0: trail_add_k<0, Source, Fade>(out, trail, s, n, fade); break;
        case 1: trail_add_k<1, Source, Fade>(out, trail, s, n, fade); break;
        case 2: trail_add_k<2, Source, Fade>(out, trail, s, n, fade); break;
        case 3: trail_add_k<3, Source, Fade>(out, trail, s, n, fade); break;
        case 4: trail_add_k<4, Source, Fade>(out, trail, s, n, fade); break;
        case 5: trail_add_k<5, Source, Fade>(out, trail, s, n, fade); break;
        case 6: trail_add_k<6, Source, Fade>(out, trail, s, n, fade); break;
        case 7: trail_add_k<7, Source, Fade>(out, trail, s, n, fade); break;
        default: trail_add_k<8, Source, Fade>(out, trail, s, n, fade); break;
        }
    }

    COMBINE_TARGET static void trail_add(uint32_t* out, uint32_t* trail, uint32_t* s, int32_t n, int halvings,
                                         int source, int fade)
    {
        if (fade >= 0 && source == TRAIL_KEEP) {
            trail_add_s<TRAIL_KEEP, true>(out, trail, s, n, halvings, fade);
            return;
        }
        switch (source) {
        case TRAIL_CLEAR: trail_add_s<TRAIL_CLEAR, false>(out, trail, s, n, halvings, -1); break;
        case TRAIL_BLACK: trail_add_s<TRAIL_BLACK, false>(out, trail, s, n, halvings, -1); break;
        default: trail_add_s<TRAIL_KEEP, false>(out, trail, s, n, halvings, -1); break;
        }
    }

    COMBINE_TARGET static void negate_rotated(uint32_t* out, const uint32_t* s, int32_t n)
    {
        const v ones = Ops::set32(-1);
        int32_t i = head_of(out, n, B);
        combine_spans_scalar.negate_rotated(out, s, i);
        for (; i + P <= n; i += P) {
            const v x = Ops::xor_(Ops::load(s + i), ones);
            Ops::store(out + i, Ops::or_(Ops::srl32_8(x), Ops::sll32_24(x)));
        }
        combine_spans_scalar.negate_rotated(out + i, s + i, n - i);
    }

    static constexpr combine_spans table = {crossfade,        add,   add_masked,     alpha_over, multiply,
                                             level_difference, trail, negate_rotated, trail_add};
};

} // namespace
