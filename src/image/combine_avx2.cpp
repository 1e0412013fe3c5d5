// AVX2 combiners: eight pixels per vector. Every function here carries the AVX2 target
// attribute; they run only when the processor reports AVX2 (combine.cpp).
#include "image/combine_kernels.h"

#if defined(VELMAR_COMBINE_X86)
#include <immintrin.h>

// Compilers inline an AVX2 intrinsic only into a function whose own target includes AVX2, so a
// helper added below without this attribute fails to build when the file is compiled for the
// baseline.
#define COMBINE_TARGET __attribute__((target("avx2")))

namespace {

// Stateless set of vector operations handed to the kernels template as its argument. The digits in
// a name give the lane width, and a second number a fixed shift count.
struct avx2_ops {
    using v = __m256i;
    static constexpr int pixels = 8;
    // The unaligned forms are needed because a pixel pointer is only sure to be 4-byte aligned.
    COMBINE_TARGET static v load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    COMBINE_TARGET static void store(uint32_t* p, v x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    COMBINE_TARGET static v set32(int32_t x) { return _mm256_set1_epi32(x); }
    COMBINE_TARGET static v set16(int16_t x) { return _mm256_set1_epi16(x); }
    COMBINE_TARGET static v and_(v a, v b) { return _mm256_and_si256(a, b); }
    // The first operand is the inverted one: ~a & b.
    COMBINE_TARGET static v andnot(v a, v b) { return _mm256_andnot_si256(a, b); }
    COMBINE_TARGET static v or_(v a, v b) { return _mm256_or_si256(a, b); }
    COMBINE_TARGET static v xor_(v a, v b) { return _mm256_xor_si256(a, b); }
    COMBINE_TARGET static v addsat8(v a, v b) { return _mm256_adds_epu8(a, b); }
    COMBINE_TARGET static v add16(v a, v b) { return _mm256_add_epi16(a, b); }
    COMBINE_TARGET static v sub16(v a, v b) { return _mm256_sub_epi16(a, b); }
    COMBINE_TARGET static v mul16(v a, v b) { return _mm256_mullo_epi16(a, b); }
    COMBINE_TARGET static v min16(v a, v b) { return _mm256_min_epi16(a, b); }
    COMBINE_TARGET static v max16(v a, v b) { return _mm256_max_epi16(a, b); }
    COMBINE_TARGET static v srl16_8(v a) { return _mm256_srli_epi16(a, 8); }
    COMBINE_TARGET static v sll16_8(v a) { return _mm256_slli_epi16(a, 8); }
    COMBINE_TARGET static v srl32_8(v a) { return _mm256_srli_epi32(a, 8); }
    COMBINE_TARGET static v srl32_24(v a) { return _mm256_srli_epi32(a, 24); }
    COMBINE_TARGET static v sll32_16(v a) { return _mm256_slli_epi32(a, 16); }
    COMBINE_TARGET static v sll32_24(v a) { return _mm256_slli_epi32(a, 24); }
    COMBINE_TARGET static v subsat8(v a, v b) { return _mm256_subs_epu8(a, b); }
    // Rounds up, (a + b + 1) >> 1, so 2 and 3 give 3, while the scalar trail's halving gives 2.
    COMBINE_TARGET static v avg8(v a, v b) { return _mm256_avg_epu8(a, b); }
    COMBINE_TARGET static v mulhi16(v a, v b) { return _mm256_mulhi_epi16(a, b); }
    COMBINE_TARGET static v sll16_7(v a) { return _mm256_slli_epi16(a, 7); }
    static constexpr bool has_maddubs = true;
    // Takes a as unsigned and b as signed bytes; the sum of each neighbouring pair saturates at 16
    // bits.
    COMBINE_TARGET static v maddubs(v a, v b) { return _mm256_maddubs_epi16(a, b); }
    // Interleaves inside each 128-bit half: the low form takes pixels 0, 1, 4, 5 and the high form
    // 2, 3, 6, 7. packus16 also works by halves, so packing low with high restores the order.
    COMBINE_TARGET static v unpacklo8(v a, v b) { return _mm256_unpacklo_epi8(a, b); }
    COMBINE_TARGET static v unpackhi8(v a, v b) { return _mm256_unpackhi_epi8(a, b); }
    COMBINE_TARGET static v packus16(v a, v b) { return _mm256_packus_epi16(a, b); }
    // The top byte of each pixel into the low byte of both its 16-bit lanes.
    COMBINE_TARGET static v alpha16(v a)
    {
        // An index of -1 writes 0. Indices count within a 128-bit half, hence the repeated row.
        // 0x80112233 becomes 0x00800080.
        const v m = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,
                                     3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        return _mm256_shuffle_epi8(a, m);
    }
    COMBINE_TARGET static v eq32(v a, v b) { return _mm256_cmpeq_epi32(a, b); }
    COMBINE_TARGET static bool all_zero(v a) { return _mm256_testz_si256(a, a) != 0; }
    COMBINE_TARGET static __m128i shift_count(int k) { return _mm_cvtsi32_si128(k); }
    // Keeps the sign and rounds down: -3 shifted by 1 is -2.
    COMBINE_TARGET static v sra16(v a, __m128i k) { return _mm256_sra_epi16(a, k); }
};

} // namespace

#include "image/combine_simd.h"

// The extern declaration in combine_kernels.h gives this const table external linkage.
const combine_spans combine_spans_avx2 = kernels<avx2_ops>::table;

#endif
