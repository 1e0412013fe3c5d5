#include "classic/object_sort.h"

#include "classic/trunc.h"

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

// Quicksort with the lower part first, each upper part waiting on a stack: the
// partitions run in the order of the recursive form (lower part by recursion,
// upper by iteration), so every comparison and swap is the same. Waiting parts
// are disjoint and non-empty, so there are never more than the entries.
void object_sort(object3d& o, int lo, int hi)
{
    if (lo >= hi)
        return;
    if (lo < 0 || hi >= OBJECT_MAX)
        return; // outside the arrays: nothing to sort
    struct range {
        int lo, hi;
    };
    range waiting[OBJECT_MAX];
    int depth = 0;
    for (;;) {
        while (lo < hi) {
            const int p = object_partition(o, lo, hi);
            if (p + 1 < hi)
                waiting[depth++] = {p + 1, hi};
            hi = p;
        }
        if (depth == 0)
            return;
        --depth;
        lo = waiting[depth].lo;
        hi = waiting[depth].hi;
    }
}

int object_partition(object3d& o, int lo, int hi)
{
    int32_t* key = o.sort_key;
    int32_t* order = o.draw_order;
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
