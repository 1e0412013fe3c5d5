// The combiners' fast forms: pick the span kernels once, hand them whole images.
#include "image/combine.h"
#include "image/combine_kernels.h"
#include "image/overlap.h"
#include "math/crand.h"
#include "math/divisor.h"

#if defined(VELMAR_COMBINE_X86)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool processor_has(combine_isa isa)
{
    switch (isa) {
    case combine_isa::scalar:
        return true;
#if defined(VELMAR_COMBINE_X86)
    case combine_isa::sse2:
        return true; // the x86-64 baseline
    case combine_isa::avx2:
        __builtin_cpu_init(); // may run before the run-time library's own constructors
        return __builtin_cpu_supports("avx2");
#else
    default:
        return false;
#endif
    }
    return false;
}

const combine_spans* spans_of(combine_isa isa)
{
#if defined(VELMAR_COMBINE_X86)
    if (isa == combine_isa::avx2)
        return &combine_spans_avx2;
    if (isa == combine_isa::sse2)
        return &combine_spans_sse2;
#endif
    return &combine_spans_scalar;
}

combine_isa best_isa()
{
    if (processor_has(combine_isa::avx2))
        return combine_isa::avx2;
    if (processor_has(combine_isa::sse2))
        return combine_isa::sse2;
    return combine_isa::scalar;
}

combine_isa active_isa = best_isa();
const combine_spans* active = spans_of(active_isa);

// Images that overlap without being the same block must be walked in strict index
// order, which only the scalar kernels promise.
bool partial_overlap(const uint32_t* a, const uint32_t* b, int32_t n) { return a != b && pixels_overlap(a, n, b, n); }

const combine_spans& pick(int32_t n, const uint32_t* out, const uint32_t* r1, const uint32_t* r2)
{
    if (partial_overlap(out, r1, n) || partial_overlap(out, r2, n))
        return combine_spans_scalar;
    return *active;
}

int32_t walk_count(gtex dst, gtex src) { return std::min(dst.count, src.count); }

#if defined(VELMAR_COMBINE_X86)
// The noise's grey levels eight at a time, divisor31_remainder's multiply and
// shift in 64-bit lanes (even and odd words apart); returns the pixels done.
__attribute__((target("avx2"))) int32_t noise_grey_avx2(uint32_t* p, int32_t n, const divisor31& d)
{
    const __m256i m = _mm256_set1_epi64x(static_cast<int64_t>(d.m));
    const __m256i dv = _mm256_set1_epi32(static_cast<int32_t>(d.d));
    const __m128i k = _mm_cvtsi32_si128(d.k);
    const __m256i low = _mm256_set1_epi32(0xFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i q_even = _mm256_srl_epi64(_mm256_mul_epu32(r, m), k);
        const __m256i q_odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(r, 32), m), k);
        const __m256i q = _mm256_blend_epi32(q_even, _mm256_slli_epi64(q_odd, 32), 0xAA);
        const __m256i g = _mm256_and_si256(_mm256_sub_epi32(r, _mm256_mullo_epi32(q, dv)), low);
        const __m256i grey = _mm256_or_si256(g, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(g, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), grey);
    }
    return i;
}
#endif

} // namespace

bool combine_isa_available(combine_isa isa) { return processor_has(isa); }
combine_isa combine_active_isa() { return active_isa; }

bool combine_use_isa(combine_isa isa)
{
    if (!processor_has(isa))
        return false;
    active_isa = isa;
    active = spans_of(isa);
    return true;
}

const char* combine_isa_name(combine_isa isa)
{
    switch (isa) {
    case combine_isa::sse2:
        return "sse2";
    case combine_isa::avx2:
        return "avx2";
    default:
        return "scalar";
    }
}

void gtex_crossfade(gtex dst, gtex src, int level)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.pixels, src.pixels).crossfade(dst.pixels, dst.pixels, src.pixels, n, level);
}

void gtex_add(gtex dst, gtex src)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.pixels, src.pixels).add(dst.pixels, dst.pixels, src.pixels, n);
}

void gtex_add_masked(gtex dst, gtex src)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.alias, src.pixels).add_masked(dst.pixels, dst.alias, src.pixels, n);
}

void gtex_alpha_over(gtex dst, gtex src)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.alias, src.alias).alpha_over(dst.pixels, dst.alias, src.alias, n);
}

void gtex_multiply(gtex dst, gtex src)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.pixels, src.pixels).multiply(dst.pixels, dst.pixels, src.pixels, n);
}

void gtex_level_difference(gtex dst, gtex src, int level)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, dst.alias, src.alias).level_difference(dst.pixels, dst.alias, src.alias, n, level);
}

void gtex_trail(gtex dst, gtex src, int n)
{
    const int32_t count = walk_count(dst, src);
    if (count <= 0)
        return;
    if (n <= 0) { // no halving: only the copy
        std::memmove(dst.pixels, src.pixels, static_cast<size_t>(count) * 4);
        return;
    }
    // n halvings of the source collapse into one pass of d + ((s - d) >> n). The copy
    // into the destination rides along when the source's two pointers agree; images
    // that partly overlap keep the literal passes, whose order defines their result.
    if (partial_overlap(src.alias, dst.alias, count) || partial_overlap(src.alias, dst.pixels, count) ||
        partial_overlap(src.pixels, dst.pixels, count) || partial_overlap(src.alias, src.pixels, count)) {
        gtex_trail_scalar(dst, src, n);
        return;
    }
    if (src.alias == src.pixels) {
        active->trail(src.alias, dst.pixels, dst.alias, src.alias, count, n);
        return;
    }
    active->trail(src.alias, src.alias, dst.alias, src.alias, count, n);
    std::memmove(dst.pixels, src.pixels, static_cast<size_t>(count) * 4);
}

namespace {

// The fused trail kernels' conditions: a trail that moves, three images of src's
// count read through their own pixels, and no two sharing any.
bool fused_walk(gtex dst, gtex trail, gtex src, int n)
{
    const int32_t count = src.count;
    return n > 0 && dst.count == count && trail.count == count && dst.alias == dst.pixels &&
           trail.alias == trail.pixels && src.alias == src.pixels &&
           !pixels_overlap(dst.pixels, count, trail.pixels, count) &&
           !pixels_overlap(dst.pixels, count, src.pixels, count) &&
           !pixels_overlap(trail.pixels, count, src.pixels, count);
}

void trail_add(gtex dst, gtex trail, gtex src, int n, int source)
{
    const int32_t count = src.count;
    if (count <= 0)
        return;
    if (fused_walk(dst, trail, src, n)) {
        active->trail_add(dst.pixels, trail.pixels, src.pixels, count, n, source, -1);
        return;
    }
    // The two passes on a copy of the source.
    std::vector<uint32_t> copy(src.pixels, src.pixels + count);
    gtex s = src;
    s.pixels = s.alias = copy.data();
    gtex_trail(trail, s, n);
    gtex_add(dst, s);
    if (source == TRAIL_CLEAR)
        gtex_fill(src, 0);
}

} // namespace

void gtex_trail_add(gtex dst, gtex trail, gtex src, int n) { trail_add(dst, trail, src, n, TRAIL_KEEP); }

void gtex_trail_add_clear(gtex dst, gtex trail, gtex src, int n) { trail_add(dst, trail, src, n, TRAIL_CLEAR); }

void gtex_trail_add_faded(gtex dst, gtex trail, gtex src, int n, int level)
{
    const int32_t count = src.count;
    if (count <= 0)
        return;
    if (fused_walk(dst, trail, src, n)) {
        active->trail_add(dst.pixels, trail.pixels, src.pixels, count, n, TRAIL_KEEP, level & 255);
        return;
    }
    // The three operations on a copy of the source and a black layer.
    std::vector<uint32_t> copy(src.pixels, src.pixels + count), faded(static_cast<size_t>(count), 0u);
    gtex c = src, f = src;
    c.pixels = c.alias = copy.data();
    f.pixels = f.alias = faded.data();
    gtex_trail(trail, c, n);
    gtex_crossfade(f, c, level);
    gtex_add(dst, f);
}

void gtex_trail_fade_add(gtex dst, gtex trail, int n)
{
    const int32_t count = trail.count;
    if (count <= 0)
        return;
    if (n > 0 && dst.count == count && dst.alias == dst.pixels && trail.alias == trail.pixels &&
        !pixels_overlap(dst.pixels, count, trail.pixels, count)) {
        active->trail_add(dst.pixels, trail.pixels, nullptr, count, n, TRAIL_BLACK, -1);
        return;
    }
    std::vector<uint32_t> black(static_cast<size_t>(count), 0u);
    const gtex b{black.data(), black.data(), trail.width, trail.height, count, count * 4};
    trail_add(dst, trail, b, n, TRAIL_KEEP);
}

void gtex_noise(gtex dst, int range)
{
    // One draw per pixel whatever the range, so the generator's sequence does not
    // depend on it; a range of 0 (a division by zero) gives black. The draws are
    // 0..2^31-1, so r % range is r % |range|, taken through the exact reciprocal.
    if (dst.count <= 0)
        return;
    uint32_t* p = dst.pixels;
    crand_fill(crand_shared, p, dst.count);
    if (range == 0) {
        std::memset(p, 0, static_cast<size_t>(dst.count) * 4);
        return;
    }
    const uint32_t magnitude = range < 0 ? 0u - static_cast<uint32_t>(range) : static_cast<uint32_t>(range);
    const divisor31 d = divisor31_make(magnitude);
    int32_t done = 0;
#if defined(VELMAR_COMBINE_X86)
    if (active_isa == combine_isa::avx2)
        done = noise_grey_avx2(p, dst.count, d);
#endif
    for (int32_t i = done; i < dst.count; ++i)
        p[i] = (divisor31_remainder(d, p[i]) & 0xFFu) * 0x010101u;
}

void gtex_negate_rotated(gtex dst, gtex src)
{
    const int32_t n = walk_count(dst, src);
    if (n > 0)
        pick(n, dst.pixels, src.pixels, src.pixels).negate_rotated(dst.pixels, src.pixels, n);
}
