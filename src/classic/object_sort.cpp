// The face and point sorts' keys, the plain forms of the key pass and the sort
// (object_sort_simd.h) and the choice of their forms at start.
#define SORT_TARGET
// Zero selects the plain bodies of sort_any and face_keys, so both macros must be set before the
// include.
#define SORT_AVX2 0
#include "classic/object_sort_simd.h"

#include "classic/trunc.h"

namespace {

bool in_window(float z, float z_far, float z_near)
{
    return z_far < z && z <= z_near;
}

bool has_avx2()
{
    __builtin_cpu_init(); // this runs among the static constructors
    // BMI is tested too because the AVX2 forms are compiled for both instruction sets.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

const object_sort_fn sort_form = has_avx2() ? object_sort_avx2 : object_sort_plain;
const object_face_keys_fn face_keys_form = has_avx2() ? object_face_keys_avx2 : object_face_keys_plain;

} // namespace

void object_sort_faces(object3d& o)
{
    object_sort_faces_range(o, OBJECT_FACE_FAR, OBJECT_FACE_NEAR);
}

void object_sort_faces_range(object3d& o, int z_far, int z_near)
{
    face_keys_form(o, z_far, z_near);
    // The key pass has just reset draw_order to 0, 1, 2..., so ties resolve from index order; with
    // no faces hi is -1 and the sort returns at once.
    object_sort(o, 0, o.face_count - 1);
}

void object_sort_points(object3d& o)
{
    for (int i = 0; i < o.vertex_count; ++i) {
        float z = o.work_vertices[i].z;
        o.draw_order[i] = i;
        o.sort_key[i] = trunc_i32(z);
        // Tests the untruncated depth: -1024.5 gets key -1024 but is hidden, and NaN fails both
        // comparisons.
        o.faces[i].visible = in_window(z, -1024.0f, 0.0f);
    }
    object_sort(o, 0, o.vertex_count - 1);
}

object_sort_fn object_sort_avx2_if_available() { return has_avx2() ? object_sort_avx2 : nullptr; }

object_face_keys_fn object_face_keys_avx2_if_available() { return has_avx2() ? object_face_keys_avx2 : nullptr; }

void object_sort_plain(object3d& o, int lo, int hi) { sort_any(o, lo, hi); }

void object_face_keys_plain(object3d& o, int z_far, int z_near) { face_keys(o, z_far, z_near); }

void object_sort(object3d& o, int lo, int hi) { sort_form(o, lo, hi); }

int object_partition(object3d& o, int lo, int hi) { return object_partition_keys(o.sort_key, o.draw_order, lo, hi); }

// Needs lo < hi; the split j then satisfies lo <= j < hi, with keys >= pivot up to j and <= pivot
// after it. Keys -5, -3, -9 become -3, -5, -9 and return 0. The mask partitions and the small
// sort's table reproduce these swaps, so a change here must reach them too.
int object_partition_keys(int32_t* key, int32_t* order, int lo, int hi)
{
    const int32_t pivot = key[lo];
    int i = lo - 1, j = hi + 1;
    for (;;) {
        // Strict comparisons stop both scans on keys equal to the pivot, which keeps them inside
        // the range without a bounds test.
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
