// The textured filler with AVX2 and BMI2: each triangle's spans formed eight rows
// at a time in vector lanes before they are drawn, and the texel index in one bit
// extract (triangle_fill_simd.h). Runs only when the processor reports both.
#define FILL_TARGET __attribute__((target("avx2,bmi2")))
#define FILL_PEXT 1
#define FILL_ROW_BLOCKS 1
#include "classic/triangle_fill_simd.h"

FILL_TEXTURED_ENTRIES(avx2)
