#include "classic/object_sort.h"

#include "classic/trunc.h"

#include <immintrin.h>

namespace {

// The two scans of the partition, which dominate its cost on keys that arrive
// nearly in order (each partition then peels off one key after a long scan).
// Both stops are guaranteed inside [from, limit] by the partition's own
// sentinels, so eight keys are compared at a time only while a whole vector
// lies inside that range; the stop found is the one the plain scan finds.

// First k >= from with key[k] <= pivot.
int scan_up_scalar(const int32_t* key, int from, int limit, int32_t pivot)
{
    (void)limit;
    int k = from;
    while (key[k] > pivot)
        ++k;
    return k;
}

// Last k <= from with key[k] >= pivot.
int scan_down_scalar(const int32_t* key, int from, int limit, int32_t pivot)
{
    (void)limit;
    int k = from;
    while (key[k] < pivot)
        --k;
    return k;
}

__attribute__((target("avx2"))) int scan_up_avx2(const int32_t* key, int from, int limit, int32_t pivot)
{
    const __m256i p = _mm256_set1_epi32(pivot);
    int k = from;
    for (; k + 7 <= limit; k += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + k));
        const unsigned stop = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v, p)))) & 0xFFu;
        if (stop != 0)
            return k + __builtin_ctz(stop);
    }
    return scan_up_scalar(key, k, limit, pivot);
}

__attribute__((target("avx2"))) int scan_down_avx2(const int32_t* key, int from, int limit, int32_t pivot)
{
    const __m256i p = _mm256_set1_epi32(pivot);
    int k = from;
    for (; k - 7 >= limit; k -= 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + k - 7));
        const unsigned stop = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(p, v)))) & 0xFFu;
        if (stop != 0)
            return k - 7 + (31 - __builtin_clz(stop));
    }
    return scan_down_scalar(key, k, limit, pivot);
}

using scan_fn = int (*)(const int32_t*, int, int, int32_t);
const bool use_avx2 = __builtin_cpu_supports("avx2");
const scan_fn scan_up = use_avx2 ? scan_up_avx2 : scan_up_scalar;
const scan_fn scan_down = use_avx2 ? scan_down_avx2 : scan_down_scalar;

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

// Recursion on the lower part, iteration on the upper one.
void object_sort(object3d& o, int lo, int hi)
{
    while (lo < hi) {
        int p = object_partition(o, lo, hi);
        object_sort(o, lo, p);
        lo = p + 1;
    }
}

int object_partition(object3d& o, int lo, int hi)
{
    int32_t* key = o.sort_key;
    int32_t* order = o.draw_order;
    const int32_t pivot = key[lo];
    // Hoare's scheme with the first key as pivot: j stops at a key >= pivot
    // (at lo at the latest, then at the key the last swap put above i), i at a
    // key <= pivot (at the key the last swap put at j at the latest).
    int i = lo - 1, j = hi + 1;
    for (;;) {
        j = scan_down(key, j - 1, lo, pivot);
        i = scan_up(key, i + 1, hi, pivot);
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
