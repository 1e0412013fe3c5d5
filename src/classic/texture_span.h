// The textured span of the classic filler: texel ((v >> 16) & 255) * 256 +
// ((u >> 16) & 255) of a 256 x 256 texture per pixel, u and v stepping by du and
// dv in wrapping 32-bit arithmetic. An AVX2 form (eight indices at a step) is
// chosen at start when the processor has it; it writes the same pixels.
#pragma once
#include <cstdint>

// The filler's forms without the bit extract draw spans shorter than this in
// line and longer ones here.
constexpr int TEXTURE_SPAN_VECTOR_MIN = 16;

using texture_span_fn = void (*)(uint32_t* out, int n, const uint32_t* texture, uint32_t u, uint32_t v,
                                 uint32_t du, uint32_t dv);

void texture_span_scalar(uint32_t* out, int n, const uint32_t* texture, uint32_t u, uint32_t v, uint32_t du,
                         uint32_t dv);
// The fastest form this processor runs.
extern const texture_span_fn texture_span;
// The AVX2 form when the processor has it, else null (for tests).
texture_span_fn texture_span_avx2_if_available();

// The textured filler's forms (fill_textured_triangle runs the fastest one): the
// plain one, one with BMI2, one with AVX2 and one with both, all drawing the same
// pixels.
using textured_fill_fn = void (*)(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1, int x2,
                                  int y2, int u0, int v0, int u1, int v1, int u2, int v2);
void fill_textured_triangle_plain(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1, int x2,
                                  int y2, int u0, int v0, int u1, int v1, int u2, int v2);
void fill_textured_triangle_bmi2(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1, int x2,
                                 int y2, int u0, int v0, int u1, int v1, int u2, int v2);
void fill_textured_triangle_avx2_plain(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1,
                                       int x2, int y2, int u0, int v0, int u1, int v1, int u2, int v2);
void fill_textured_triangle_avx2(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1, int x2,
                                 int y2, int u0, int v0, int u1, int v1, int u2, int v2);
// Each form when the processor has what it needs, else null (for tests).
textured_fill_fn fill_textured_bmi2_if_available();
textured_fill_fn fill_textured_avx2_plain_if_available();
textured_fill_fn fill_textured_avx2_if_available();
