// The textured filler with BMI2: the short spans' texel index in one bit extract
// (triangle_fill_simd.h). Runs only when the processor reports BMI2.
#define FILL_TARGET __attribute__((target("bmi2")))
#define FILL_PEXT 1
#include "classic/triangle_fill_simd.h"

FILL_TEXTURED_ENTRIES(bmi2)
