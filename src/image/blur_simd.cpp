/*
 * Slides the box blur's window along one row with the channel sums in one vector, dividing by
 * multiplying with a reciprocal. blur_span_simd picks the kernel, which loads the caller's sums,
 * takes one pixel at a time because each sum builds on the one before, and stores them back so the
 * next row can carry on.
 */
#include "image/blur_simd.h"

#include "image/combine.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

void span_sse2(uint32_t* out, const uint32_t* add, const uint32_t* drop, int w, float r, int32_t sums[4])
{
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
    const __m128 rv = _mm_set1_ps(r);
    const __m128i z = _mm_setzero_si128();
    for (int x = 0; x < w; ++x) {
        const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(add[x])), z), z);
        const __m128i d = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(drop[x])), z), z);
        s = _mm_add_epi32(s, _mm_sub_epi32(a, d));
        __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s), rv));
        // Quotients of 0 to 255 pass both saturating packs unchanged, leaving blue, green and red
        // in the low three bytes; the mask clears the fourth.
        q = _mm_packus_epi16(_mm_packs_epi32(q, q), z);
        out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(q)) & 0x00FFFFFFu;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), s);
}

// Only this function is compiled for AVX2, so it must be reached only on processors that have it.
__attribute__((target("avx2"))) void span_avx2(uint32_t* out, const uint32_t* add, const uint32_t* drop, int w,
                                               float r, int32_t sums[4])
{
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
    const __m128 rv = _mm_set1_ps(r);
    // Bytes 0, 4 and 8 of the quotients (blue, green, red); the top byte is cleared.
    const __m128i pick = _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (int x = 0; x < w; ++x) {
        const __m128i a = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(add[x])));
        const __m128i d = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(drop[x])));
        s = _mm_add_epi32(s, _mm_sub_epi32(a, d));
        const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s), rv));
        out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(q, pick)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), s);
}

} // namespace

bool blur_span_simd(uint32_t* out, const uint32_t* add, const uint32_t* drop, int w, float r, int32_t sums[4])
{
    // The instruction set chosen for the image operations (combine.h).
    switch (combine_active_isa()) {
    case combine_isa::avx2:
        span_avx2(out, add, drop, w, r, sums);
        return true;
    case combine_isa::sse2:
        span_sse2(out, add, drop, w, r, sums);
        return true;
    // Neither out nor sums has been touched, so the caller can run its scalar loop on the row.
    default:
        return false;
    }
}

#else

bool blur_span_simd(uint32_t*, const uint32_t*, const uint32_t*, int, float, int32_t*) { return false; }

#endif

float blur_reciprocal(int n)
{
    float r = static_cast<float>(1.0 / n);
    // A reciprocal below 1 / n could turn a sum of exactly 3n into 2.9999, which truncates to 2,
    // so it is moved up to the next float.
    if (static_cast<double>(r) < 1.0 / n)
        r = std::nextafter(r, 2.0f);
    return r;
}
