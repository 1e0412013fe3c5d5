// The face sort's key pass, driver and mask partitions, written once here and
// compiled twice: plainly (object_sort.cpp), and with AVX2 for the key pass and
// the small sort in eight vector lanes (object_sort_avx2.cpp). The including file defines SORT_TARGET (empty, or the
// target attribute) and SORT_AVX2 (0 or 1) first; everything here has internal
// linkage.
#pragma once
#include "classic/object_sort.h"
#include "classic/object_sort_small.h"

#include "classic/trunc.h"

#include <immintrin.h>

namespace {

constexpr int PAD = 64; // readable and writable entries either side of a sorted range

// Entries l and r change places, key and order alike.
inline void swap_entries(int32_t* k, int32_t* order, int l, int r)
{
    const int32_t t = k[l];
    k[l] = k[r];
    k[r] = t;
    const int32_t d = order[l];
    order[l] = order[r];
    order[r] = d;
}

// Bit t of the result: key k[t] > pivot (from the left), or key k[-t] < pivot
// (from the right, counting down from k[0]); t < W.
template <int W, bool LEFT>
SORT_TARGET inline uint64_t beyond(const int32_t* k, int32_t pivot)
{
    uint64_t bits = 0;
    const __m128i p = _mm_set1_epi32(pivot);
    for (int g = 0; g < W / 16; ++g) {
        __m128i c[4];
        for (int e = 0; e < 4; ++e) {
            if (LEFT) {
                c[e] = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 16 * g + 4 * e)), p);
            } else {
                const __m128i* q = reinterpret_cast<const __m128i*>(k - 16 * g - 15 + 4 * e);
                c[3 - e] = _mm_cmpgt_epi32(p, _mm_shuffle_epi32(_mm_loadu_si128(q), 0x1B));
            }
        }
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c[0], c[1]), _mm_packs_epi32(c[2], c[3]));
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(bytes))) << (16 * g);
    }
    return bits;
}

template <int W>
constexpr uint64_t all_bits()
{
    return W == 64 ? ~uint64_t{0} : (uint64_t{1} << W) - 1;
}

// The partition of object_partition, found through bit masks. The scans stop on
// the keys <= pivot from the left (L1 < L2 < ...) and >= pivot from the right
// (R1 > R2 > ...), all as they were before the step: every swap is of Lk and Rk,
// and the step swaps while Lk < Rk. After the last swap m the scan from the right
// stops at the larger of R(m+1) and Lm (which then holds a key >= pivot), and that
// is the split. Here windows of W keys from either end give masks of the stops:
// bit t stands for key lw + t or rw - t, and the lowest bit of each is the next pair.
// Bits from outside lo..hi, or for places already swapped, never come before the
// crossing, so the windows may run past the range and over each other (k must be
// readable PAD keys either side of lo..hi).
template <int W>
SORT_TARGET __attribute__((noinline)) int mask_partition(int32_t* k, int32_t* order, int lo, int hi)
{
    const int32_t pivot = k[lo];
    int lw = lo, rw = hi; // left window lw.., right window ..rw
    uint64_t le = ~beyond<W, true>(k + lw, pivot) & all_bits<W>();
    uint64_t ge = ~beyond<W, false>(k + rw, pivot) & all_bits<W>();
    int last_l = lo - 1;
    for (;;) {
        while (ge == 0) { // never past the window of lo, whose key stays >= pivot
            rw -= W;
            ge = ~beyond<W, false>(k + rw, pivot) & all_bits<W>();
        }
        const int r = rw - __builtin_ctzll(ge);
        int l = lw;
        for (;;) {
            if (le != 0) {
                l = lw + __builtin_ctzll(le);
                break;
            }
            lw += W;
            if (lw > r) {
                l = lw;
                break;
            }
            le = ~beyond<W, true>(k + lw, pivot) & all_bits<W>();
        }
        if (l >= r)
            return r > last_l ? r : last_l;
        swap_entries(k, order, l, r);
        le &= le - 1;
        ge &= ge - 1;
        last_l = l;
    }
}

// The same on ranges of up to 16 keys, both masks from the one window lo..lo + 15
// (no keys left of the range are read): the stops from the right as bit t for key
// lo + 15 - t, the places past hi taken out.
SORT_TARGET inline int short_partition(int32_t* k, int32_t* order, int lo, int hi)
{
    const int32_t pivot = k[lo];
    const __m128i p = _mm_set1_epi32(pivot);
    __m128i above[4], below[4];
    for (int e = 0; e < 4; ++e) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + lo + 4 * e));
        above[e] = _mm_cmpgt_epi32(x, p);
        below[3 - e] = _mm_cmpgt_epi32(p, _mm_shuffle_epi32(x, 0x1B));
    }
    const unsigned a = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_packs_epi32(above[0], above[1]), _mm_packs_epi32(above[2], above[3]))));
    const unsigned b = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_packs_epi32(below[0], below[1]), _mm_packs_epi32(below[2], below[3]))));
    unsigned le = ~a & 0xFFFFu;
    unsigned ge = ~b & 0xFFFFu & ~((1u << (lo + 15 - hi)) - 1);
    int last_l = lo - 1;
    for (;;) {
        const int r = lo + 15 - __builtin_ctz(ge); // the bit of lo stays until the crossing
        const int l = lo + __builtin_ctz(le | 0x10000u);
        if (l >= r)
            return r > last_l ? r : last_l;
        swap_entries(k, order, l, r);
        le &= le - 1;
        ge &= ge - 1;
        last_l = l;
    }
}

SORT_TARGET inline int split(int32_t* k, int32_t* order, int lo, int hi)
{
    if (hi - lo < 16)
        return short_partition(k, order, lo, hi);
    if (hi - lo < 32)
        return mask_partition<32>(k, order, lo, hi);
    return mask_partition<64>(k, order, lo, hi);
}

// Ranges of two to OBJECT_SORT_SMALL_MAX entries: with AVX2 the counts of larger
// keys in eight lanes, the table's places as a lane permutation of keys and
// entries (k and order must be readable 7 entries past the range).
SORT_TARGET inline void sort_small(const object_sort_small_table& t, int32_t* k, int32_t* order, int lo, int n)
{
#if SORT_AVX2
    static_assert(OBJECT_SORT_SMALL_MAX == 5);
    alignas(32) static constexpr int32_t POWERS[OBJECT_SORT_SMALL_MAX + 1][8] = {
        {}, {}, {1, 2}, {1, 3, 9}, {1, 4, 16, 64}, {1, 5, 25, 125, 625}};
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + lo));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order + lo));
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
    const __m256i vin = _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MIN), v, inside);
    __m256i larger = _mm256_setzero_si256();
    for (int y = 0; y < OBJECT_SORT_SMALL_MAX; ++y)
        larger = _mm256_sub_epi32(larger,
                                  _mm256_cmpgt_epi32(_mm256_permutevar8x32_epi32(vin, _mm256_set1_epi32(y)), v));
    const __m256i weighted =
        _mm256_mullo_epi32(larger, _mm256_load_si256(reinterpret_cast<const __m256i*>(POWERS[n])));
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(weighted), _mm256_extracti128_si256(weighted, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    const uint32_t places = t.places[t.offset[n] + _mm_cvtsi128_si32(s)]; // lanes 5..7 are not stored
    const __m256i from = _mm256_and_si256(
        _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(places)), _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21)),
        _mm256_set1_epi32(7));
    alignas(32) int32_t sorted[2][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sorted[0]), _mm256_permutevar8x32_epi32(v, from));
    _mm256_store_si256(reinterpret_cast<__m256i*>(sorted[1]), _mm256_permutevar8x32_epi32(d, from));
    int32_t spare[2];
    for (int x = 0; x < OBJECT_SORT_SMALL_MAX; ++x) {
        // places past the range go to a spare slot: the next range need not wait for them
        int32_t* kx = x < n ? k + lo + x : spare;
        int32_t* dx = x < n ? order + lo + x : spare + 1;
        *kx = sorted[0][x];
        *dx = sorted[1][x];
    }
#else
    (void)t;
    object_sort_small(k, order, lo, n);
#endif
}

// Quicksort with the lower part first, each upper part waiting on a stack: the
// partitions run in the order of the recursive form (lower part by recursion,
// upper by iteration), so every comparison and swap is the same. Waiting parts
// are disjoint and non-empty, so there are never more than the entries. The keys
// and entries are sorted in copies with room for the partition's windows; ranges
// of up to OBJECT_SORT_SMALL_MAX entries take their result from the small sort.
SORT_TARGET void sort_any(object3d& o, int lo, int hi)
{
    if (lo >= hi)
        return;
    if (lo < 0 || hi >= OBJECT_MAX)
        return; // outside the arrays: nothing to sort
    const object_sort_small_table& t = object_sort_small_places();
    int32_t keys[OBJECT_MAX + 2 * PAD], orders[OBJECT_MAX + 2 * PAD];
    int32_t* k = keys + PAD;
    int32_t* order = orders + PAD;
    for (int x = lo - PAD; x < lo; ++x)
        k[x] = order[x] = 0;
    for (int x = hi + 1; x <= hi + PAD; ++x)
        k[x] = order[x] = 0;
    for (int x = lo; x <= hi; ++x) {
        k[x] = o.sort_key[x];
        order[x] = o.draw_order[x];
    }
    const int first = lo, last = hi;
    struct range {
        int lo, hi;
    };
    range waiting[OBJECT_MAX];
    int depth = 0;
    for (;;) {
        while (lo < hi) {
            if (hi - lo < OBJECT_SORT_SMALL_MAX) {
                sort_small(t, k, order, lo, hi - lo + 1);
                break;
            }
            const int p = split(k, order, lo, hi);
            if (p + 1 < hi)
                waiting[depth++] = {p + 1, hi};
            hi = p;
        }
        if (depth == 0)
            break;
        --depth;
        lo = waiting[depth].lo;
        hi = waiting[depth].hi;
    }
    for (int x = first; x <= last; ++x) {
        o.sort_key[x] = k[x];
        o.draw_order[x] = order[x];
    }
}

#if SORT_AVX2
SORT_TARGET inline __m256 inside(__m256 d, __m256 z_far, __m256 z_near)
{
    return _mm256_and_ps(_mm256_cmp_ps(z_far, d, _CMP_LT_OQ), _mm256_cmp_ps(d, z_near, _CMP_LE_OQ));
}
#endif

// The keys, entries and visibility of object_sort_faces_range; with AVX2 eight
// faces at a step, their depths loaded one by one into the lanes (which measures
// well ahead of the gather instructions). The sum is the same (zc + zb) + za in
// floats, and its truncation that of trunc_i32: NaN gives 0 and sums from 2^31 up
// INT32_MAX (the conversion already gives INT32_MIN below -2^31).
SORT_TARGET inline void face_keys(object3d& o, int z_far, int z_near)
{
    const float zf = static_cast<float>(z_far), zn = static_cast<float>(z_near);
    int i = 0;
#if SORT_AVX2
    const __m256 vf = _mm256_set1_ps(zf), vn = _mm256_set1_ps(zn);
    for (; i + 8 <= o.face_count; i += 8) {
        const object_face* f = o.faces + i;
        const object_vertex* w = o.work_vertices;
        const __m256 za = _mm256_setr_ps(w[f[0].a].z, w[f[1].a].z, w[f[2].a].z, w[f[3].a].z, w[f[4].a].z,
                                         w[f[5].a].z, w[f[6].a].z, w[f[7].a].z);
        const __m256 zb = _mm256_setr_ps(w[f[0].b].z, w[f[1].b].z, w[f[2].b].z, w[f[3].b].z, w[f[4].b].z,
                                         w[f[5].b].z, w[f[6].b].z, w[f[7].b].z);
        const __m256 zc = _mm256_setr_ps(w[f[0].c].z, w[f[1].c].z, w[f[2].c].z, w[f[3].c].z, w[f[4].c].z,
                                         w[f[5].c].z, w[f[6].c].z, w[f[7].c].z);
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(zc, zb), za);
        __m256i key = _mm256_cvttps_epi32(sum);
        key = _mm256_blendv_epi8(key, _mm256_set1_epi32(INT32_MAX),
                                 _mm256_castps_si256(_mm256_cmp_ps(sum, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ)));
        key = _mm256_andnot_si256(_mm256_castps_si256(_mm256_cmp_ps(sum, sum, _CMP_UNORD_Q)), key);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o.sort_key + i), key);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o.draw_order + i),
                            _mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        const __m256 seen = _mm256_and_ps(_mm256_and_ps(inside(za, vf, vn), inside(zb, vf, vn)), inside(zc, vf, vn));
        const unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(seen));
        for (int j = 0; j < 8; ++j)
            o.faces[i + j].visible = static_cast<uint8_t>((bits >> j) & 1u);
    }
#endif
    for (; i < o.face_count; ++i) {
        object_face& f = o.faces[i];
        const float za = o.work_vertices[f.a].z, zb = o.work_vertices[f.b].z, zc = o.work_vertices[f.c].z;
        o.draw_order[i] = i;
        o.sort_key[i] = trunc_i32(zc + zb + za);
        f.visible = zf < za && za <= zn && zf < zb && zb <= zn && zf < zc && zc <= zn;
    }
}

} // namespace
