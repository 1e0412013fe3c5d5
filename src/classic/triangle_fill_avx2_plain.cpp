// The textured filler with AVX2 alone: each triangle's spans formed eight rows at
// a time in vector lanes before they are drawn, the texel index in shifts and
// masks (triangle_fill_simd.h), for processors whose bit extract is slow.
#define FILL_TARGET __attribute__((target("avx2")))
#define FILL_PEXT 0
#define FILL_ROW_BLOCKS 1
#include "classic/triangle_fill_simd.h"

FILL_TEXTURED_ENTRIES(avx2_plain)
