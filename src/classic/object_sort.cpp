#include "classic/object_sort.h"

#include "classic/object_sort_small.h"
#include "classic/trunc.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool in_window(float z, float z_far, float z_near)
{
    return z_far < z && z <= z_near;
}

} // namespace

void object_sort_faces(object3d& o)
{
    object_sort_faces_range(o, OBJECT_FACE_FAR, OBJECT_FACE_NEAR);
}

void object_sort_faces_range(object3d& o, int z_far, int z_near)
{
    const float zf = static_cast<float>(z_far), zn = static_cast<float>(z_near);
    for (int i = 0; i < o.face_count; ++i) {
        object_face& f = o.faces[i];
        float za = o.work_vertices[f.a].z, zb = o.work_vertices[f.b].z, zc = o.work_vertices[f.c].z;
        o.draw_order[i] = i;
        o.sort_key[i] = trunc_i32(zc + zb + za);
        f.visible = in_window(za, zf, zn) && in_window(zb, zf, zn) && in_window(zc, zf, zn);
    }
    object_sort(o, 0, o.face_count - 1);
}

void object_sort_points(object3d& o)
{
    for (int i = 0; i < o.vertex_count; ++i) {
        float z = o.work_vertices[i].z;
        o.draw_order[i] = i;
        o.sort_key[i] = trunc_i32(z);
        o.faces[i].visible = in_window(z, -1024.0f, 0.0f);
    }
    object_sort(o, 0, o.vertex_count - 1);
}

namespace {

constexpr int PAD = 64; // readable keys either side of a sorted range

// Bit t of the result: key k[t] <= pivot, t < W.
template <int W>
uint64_t stops_from_left(const int32_t* k, int32_t pivot)
{
    uint64_t above = 0;
#if defined(__SSE2__)
    const __m128i p = _mm_set1_epi32(pivot);
    for (int g = 0; g < W / 16; ++g) {
        __m128i c[4];
        for (int e = 0; e < 4; ++e)
            c[e] = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 16 * g + 4 * e)), p);
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c[0], c[1]), _mm_packs_epi32(c[2], c[3]));
        above |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(bytes))) << (16 * g);
    }
#else
    for (int t = 0; t < W; ++t)
        above |= static_cast<uint64_t>(k[t] > pivot) << t;
#endif
    return ~above & (W == 64 ? ~uint64_t{0} : (uint64_t{1} << W) - 1);
}

// Bit t of the result: key k[-t] >= pivot, t < W (counting down from k[0]).
template <int W>
uint64_t stops_from_right(const int32_t* k, int32_t pivot)
{
    uint64_t below = 0;
#if defined(__SSE2__)
    const __m128i p = _mm_set1_epi32(pivot);
    for (int g = 0; g < W / 16; ++g) {
        const int32_t* q = k - 16 * g - 15; // q[0..15]: keys 16g + 15 .. 16g down from k[0]
        __m128i c[4];
        for (int e = 0; e < 4; ++e) {
            const __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4 * e)), 0x1B);
            c[3 - e] = _mm_cmpgt_epi32(p, x);
        }
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c[0], c[1]), _mm_packs_epi32(c[2], c[3]));
        below |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(bytes))) << (16 * g);
    }
#else
    for (int t = 0; t < W; ++t)
        below |= static_cast<uint64_t>(k[-t] < pivot) << t;
#endif
    return ~below & (W == 64 ? ~uint64_t{0} : (uint64_t{1} << W) - 1);
}

// The partition of object_partition, found through bit masks. The scans stop on
// the keys <= pivot from the left (L1 < L2 < ...) and >= pivot from the right
// (R1 > R2 > ...), all as they were before the step: every swap is of Lk and Rk,
// and the step swaps while Lk < Rk. After the last swap m the scan from the right
// stops at the larger of R(m+1) and Lm (which then holds a key >= pivot), and that
// is the split. Here windows of W keys from either end give masks of the stops;
// the lowest bit of each is the next pair. Bits from outside lo..hi, or for places
// already swapped, never come before the crossing, so the windows may run past the
// range and over each other (k must be readable PAD keys either side of lo..hi).
template <int W>
int mask_partition(int32_t* k, int32_t* order, int lo, int hi)
{
    const int32_t pivot = k[lo];
    int lw = lo, rw = hi; // left window lw.., right window ..rw
    uint64_t le = stops_from_left<W>(k + lw, pivot);
    uint64_t ge = stops_from_right<W>(k + rw, pivot);
    int last_l = lo - 1;
    for (;;) {
        while (ge == 0) { // never past the window of lo, whose key stays >= pivot
            rw -= W;
            ge = stops_from_right<W>(k + rw, pivot);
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
            le = stops_from_left<W>(k + lw, pivot);
        }
        if (l >= r)
            return r > last_l ? r : last_l;
        const int32_t t = k[l];
        k[l] = k[r];
        k[r] = t;
        const int32_t d = order[l];
        order[l] = order[r];
        order[r] = d;
        le &= le - 1;
        ge &= ge - 1;
        last_l = l;
    }
}

int split(int32_t* k, int32_t* order, int lo, int hi)
{
    if (hi - lo < 16)
        return mask_partition<16>(k, order, lo, hi);
    if (hi - lo < 32)
        return mask_partition<32>(k, order, lo, hi);
    return mask_partition<64>(k, order, lo, hi);
}

} // namespace

// Quicksort with the lower part first, each upper part waiting on a stack: the
// partitions run in the order of the recursive form (lower part by recursion,
// upper by iteration), so every comparison and swap is the same. Waiting parts
// are disjoint and non-empty, so there are never more than the entries. The keys
// are sorted in a copy with room for the partition's windows; ranges of up to
// OBJECT_SORT_SMALL_MAX entries take their result from object_sort_small.
void object_sort(object3d& o, int lo, int hi)
{
    if (lo >= hi)
        return;
    if (lo < 0 || hi >= OBJECT_MAX)
        return; // outside the arrays: nothing to sort
    int32_t keys[OBJECT_MAX + 2 * PAD];
    int32_t* k = keys + PAD;
    for (int x = lo - PAD; x < lo; ++x)
        k[x] = 0;
    for (int x = hi + 1; x <= hi + PAD; ++x)
        k[x] = 0;
    for (int x = lo; x <= hi; ++x)
        k[x] = o.sort_key[x];
    int32_t* order = o.draw_order;
    const int first = lo, last = hi;
    struct range {
        int lo, hi;
    };
    range waiting[OBJECT_MAX];
    int depth = 0;
    for (;;) {
        while (lo < hi) {
            if (hi - lo < OBJECT_SORT_SMALL_MAX) {
                object_sort_small(k, order, lo, hi - lo + 1);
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
    for (int x = first; x <= last; ++x)
        o.sort_key[x] = k[x];
}

int object_partition(object3d& o, int lo, int hi) { return object_partition_keys(o.sort_key, o.draw_order, lo, hi); }

int object_partition_keys(int32_t* key, int32_t* order, int lo, int hi)
{
    const int32_t pivot = key[lo];
    int i = lo - 1, j = hi + 1;
    for (;;) {
        do
            --j;
        while (key[j] < pivot);
        do
            ++i;
        while (key[i] > pivot);
        if (i >= j)
            return j;
        int32_t k = key[i];
        key[i] = key[j];
        key[j] = k;
        int32_t d = order[i];
        order[i] = order[j];
        order[j] = d;
    }
}
