/*
 * Works out table-driven pixel indices eight at a time and copies the pixels they pick, one row
 * per call. Each entry point asks for the active instruction set, then hands the whole row to its
 * AVX2 kernel. Both kernels keep their indices in range before the shared store step, which checks
 * nothing itself, and finish the last n % 8 pixels with the same arithmetic in scalar form.
 */
#include "image/gather_rows.h"

#include "image/combine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

bool on_avx2() { return combine_active_isa() == combine_isa::avx2; }

// out[j] = base[i[j]] for the eight indices of i, all of them 0 or more. The indices
// are worked out eight at a time and the loads made one by one: where the gather
// instruction is microcoded (as on AMD's cores) that is the faster of the two.
__attribute__((target("avx2"))) inline void store_gathered(uint32_t* out, const uint32_t* base, __m256i i)
{
    const __m128i l = _mm256_castsi256_si128(i), h = _mm256_extracti128_si256(i, 1);
    // Each 64-bit half packs two indices: 5 and 9 arrive as 9 * 2^32 + 5, so the cast yields 5 and
    // the shift 9.
    const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(l)), i23 = static_cast<uint64_t>(_mm_extract_epi64(l, 1));
    const auto i45 = static_cast<uint64_t>(_mm_cvtsi128_si64(h)), i67 = static_cast<uint64_t>(_mm_extract_epi64(h, 1));
    out[0] = base[static_cast<uint32_t>(i01)];
    out[1] = base[i01 >> 32];
    out[2] = base[static_cast<uint32_t>(i23)];
    out[3] = base[i23 >> 32];
    out[4] = base[static_cast<uint32_t>(i45)];
    out[5] = base[i45 >> 32];
    out[6] = base[static_cast<uint32_t>(i67)];
    out[7] = base[i67 >> 32];
}

__attribute__((target("avx2"))) void gather_clamped_avx2(uint32_t* out, const uint32_t* in, int32_t start,
                                                         const int32_t* offset, int n, int32_t last)
{
    const __m256i s0 = _mm256_set1_epi32(start), lo = _mm256_setzero_si256(), hi = _mm256_set1_epi32(last);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i i = _mm256_add_epi32(s0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset + x)));
        // The comparisons are signed, so an index of -5 becomes 0 rather than last; with last =
        // 511, 515 becomes 511.
        store_gathered(out + x, in, _mm256_min_epi32(_mm256_max_epi32(i, lo), hi));
    }
    for (; x < n; ++x) {
        const int32_t s = start + offset[x];
        out[x] = in[s < 0 ? 0 : (s > last ? last : s)];
    }
}

__attribute__((target("avx2"))) void tunnel_avx2(uint32_t* out, const uint16_t* entries, int n, const uint32_t* tex,
                                                 int32_t tex_width, uint32_t du, uint32_t dv)
{
    const __m256i u = _mm256_set1_epi32(static_cast<int>(du)), v = _mm256_set1_epi32(static_cast<int>(dv));
    const __m256i m = _mm256_set1_epi32(255), w = _mm256_set1_epi32(tex_width);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // Zero extension leaves only the angle after the shift by 8.
        const __m256i e = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + x)));
        // Masking after the addition wraps within 256, also for negative offsets cast to unsigned:
        // 240 + 32 = 272 gives 16.
        const __m256i d = _mm256_and_si256(_mm256_add_epi32(_mm256_and_si256(e, m), u), m);
        const __m256i a = _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(e, 8), v), m);
        // The index reaches at most 255 * tex_width + 255, which the texture must hold;
        // gtex_tunnel checks this beforehand.
        const __m256i i = _mm256_add_epi32(_mm256_mullo_epi32(d, w), a);
        store_gathered(out + x, tex, i);
    }
    for (; x < n; ++x) {
        const uint32_t e = entries[x];
        out[x] = tex[static_cast<int32_t>(((e & 255u) + du) & 255u) * tex_width + static_cast<int32_t>(((e >> 8) + dv) & 255u)];
    }
}

} // namespace

bool gather_row_clamped(uint32_t* out, const uint32_t* in, int32_t start, const int32_t* offset, int n, int32_t last)
{
    if (!on_avx2())
        return false;
    gather_clamped_avx2(out, in, start, offset, n, last);
    return true;
}

bool gather_tunnel_row(uint32_t* out, const uint16_t* entries, int n, const uint32_t* tex, int32_t tex_width,
                       uint32_t du, uint32_t dv)
{
    if (!on_avx2())
        return false;
    // True must mean that all n pixels are written, since gtex_tunnel then skips its own loop for
    // the row.
    tunnel_avx2(out, entries, n, tex, tex_width, du, dv);
    return true;
}

#else

// Without x86 the caller's scalar loop draws every row.
bool gather_row_clamped(uint32_t*, const uint32_t*, int32_t, const int32_t*, int, int32_t) { return false; }
bool gather_tunnel_row(uint32_t*, const uint16_t*, int, const uint32_t*, int32_t, uint32_t, uint32_t) { return false; }

#endif
