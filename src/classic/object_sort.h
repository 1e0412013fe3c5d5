// Depth keys, visibility and painter's order of a classic object's faces or points.
// After a sort the keys run from the largest (nearest: visible depths are negative)
// to the smallest; the drawers walk draw_order from the last entry down to 0.
#pragma once
#include "classic/object3d.h"

constexpr int OBJECT_FACE_FAR = -1024;
constexpr int OBJECT_FACE_NEAR = -92;

// Depth window (-1024, -92].
void object_sort_faces(object3d& o);
// Key = trunc(zc + zb + za); visible when every corner depth z has z_far < z <= z_near.
void object_sort_faces_range(object3d& o, int z_far, int z_near);
// Key = trunc(z) per vertex; the visible byte of face record i flags vertex i,
// window (-1024, 0].
void object_sort_points(object3d& o);
// Sorts entries lo..hi (inclusive) of sort_key and draw_order, largest key first,
// through the AVX2 form where the processor has it, else the plain one: both make
// the same swaps.
void object_sort(object3d& o, int lo, int hi);
using object_sort_fn = void (*)(object3d& o, int lo, int hi);
void object_sort_plain(object3d& o, int lo, int hi);
// Runs only when the processor reports AVX2 and BMI.
void object_sort_avx2(object3d& o, int lo, int hi);
object_sort_fn object_sort_avx2_if_available();
// The keys, entries and visibility of object_sort_faces_range without the sort,
// in either form.
using object_face_keys_fn = void (*)(object3d& o, int z_far, int z_near);
void object_face_keys_plain(object3d& o, int z_far, int z_near);
void object_face_keys_avx2(object3d& o, int z_far, int z_near);
object_face_keys_fn object_face_keys_avx2_if_available();
// One Hoare partition step with the key at lo as pivot; returns the split index.
int object_partition(object3d& o, int lo, int hi);
// The same step on bare arrays of keys and their entries.
int object_partition_keys(int32_t* key, int32_t* order, int lo, int hi);
