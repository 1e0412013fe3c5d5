
// The face sort with its key pass and small sort in AVX2 vector lanes
// (object_sort_simd.h). Runs only when the processor reports AVX2 and BMI.
#define SORT_TARGET __attribute__((target("avx2,bmi")))
#define SORT_AVX2 1
#include "classic/object_sort_simd.h"

void object_sort_avx2(object3d& o, int lo, int hi) { sort_any(o, lo, hi); }

void object_face_keys_avx2(object3d& o, int z_far, int z_near) { face_keys(o, z_far, z_near); }
