// The inner row of the box blur with the three channel sums in one vector (internal to
// blur.cpp). Each sum is divided by n as trunc(float(sum) * r), r the float just at or
// above 1 / n: for sums up to 255 n with n <= BLUR_SIMD_MAX_N that is exactly sum / n
// (the float errors stay below 2^-15 while the gap to the next integer is at least 1 / n).
#pragma once
#include <cstdint>

constexpr int BLUR_SIMD_MAX_N = 4096;

// The float reciprocal used by the row kernels.
float blur_reciprocal(int n);

// For x in 0..w-1: sums += pixel(add[x]) - pixel(drop[x]); out[x] = sums / n, top byte 0.
// sums holds blue, green, red and top-byte sums and is carried from call to call.
// Uses the instruction set chosen in combine.h; returns false (and does nothing) when
// that is the plain scalar form.
bool blur_span_simd(uint32_t* out, const uint32_t* add, const uint32_t* drop, int w, float r, int32_t sums[4]);
