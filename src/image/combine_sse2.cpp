// SSE2 combiners (the x86-64 baseline): four pixels per vector.
#include "image/combine_kernels.h"

#if defined(VELMAR_COMBINE_X86)
#include <emmintrin.h>

#define COMBINE_TARGET

namespace {

// Supplies the vector type and operations that the kernels template calls by name, so each kernel
// runs on four pixels at a time. The 16-bit adds, subtractions and products wrap, while addsat8
// and subsat8 clamp each unsigned byte to 0..255.
struct sse2_ops {
    using v = __m128i;
    static constexpr int pixels = 4;
    // Unaligned, because head_of aligns only the output pointer; the sources may start at any
    // pixel.
    static v load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint32_t* p, v x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static v set32(int32_t x) { return _mm_set1_epi32(x); }
    static v set16(int16_t x) { return _mm_set1_epi16(x); }
    static v and_(v a, v b) { return _mm_and_si128(a, b); }
    // Complements the first operand: ~a & b, so andnot(keep, sum) takes sum where keep is 0.
    static v andnot(v a, v b) { return _mm_andnot_si128(a, b); }
    static v or_(v a, v b) { return _mm_or_si128(a, b); }
    static v xor_(v a, v b) { return _mm_xor_si128(a, b); }
    static v addsat8(v a, v b) { return _mm_adds_epu8(a, b); }
    static v add16(v a, v b) { return _mm_add_epi16(a, b); }
    static v sub16(v a, v b) { return _mm_sub_epi16(a, b); }
    // Keeps the low 16 bits, which are the same for signed and unsigned factors; alpha_over relies
    // on this for negative differences.
    static v mul16(v a, v b) { return _mm_mullo_epi16(a, b); }
    static v min16(v a, v b) { return _mm_min_epi16(a, b); }
    static v max16(v a, v b) { return _mm_max_epi16(a, b); }
    static v srl16_8(v a) { return _mm_srli_epi16(a, 8); }
    static v sll16_8(v a) { return _mm_slli_epi16(a, 8); }
    static v srl32_8(v a) { return _mm_srli_epi32(a, 8); }
    static v srl32_24(v a) { return _mm_srli_epi32(a, 24); }
    static v sll32_16(v a) { return _mm_slli_epi32(a, 16); }
    static v sll32_24(v a) { return _mm_slli_epi32(a, 24); }
    static v subsat8(v a, v b) { return _mm_subs_epu8(a, b); }
    static v avg8(v a, v b) { return _mm_avg_epu8(a, b); }
    static v mulhi16(v a, v b) { return _mm_mulhi_epi16(a, b); }
    static v sll16_7(v a) { return _mm_slli_epi16(a, 7); }
    // Makes crossfade take its 16-bit product branch, so the next four functions are not called.
    static constexpr bool has_maddubs = false; // SSSE3, beyond the baseline
    static v maddubs(v a, v) { return a; }
    static v unpacklo8(v a, v) { return a; }
    static v unpackhi8(v a, v) { return a; }
    static v packus16(v a, v) { return a; }
    // The top byte of each pixel into the low byte of both its 16-bit lanes.
    static v alpha16(v a)
    {
        // For 0x80112233, t is 0x00000080 and the result 0x00800080.
        const v t = _mm_srli_epi32(a, 24);
        return _mm_or_si128(t, _mm_slli_epi32(t, 16));
    }
    static v eq32(v a, v b) { return _mm_cmpeq_epi32(a, b); }
    // One mask bit per byte: 0xFFFF means all sixteen are zero.
    static bool all_zero(v a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF; }
    static __m128i shift_count(int k) { return _mm_cvtsi32_si128(k); }
    static v sra16(v a, __m128i k) { return _mm_sra_epi16(a, k); }
};

} // namespace

#include "image/combine_simd.h"

const combine_spans combine_spans_sse2 = kernels<sse2_ops>::table;

#endif
