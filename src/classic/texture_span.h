// The textured span of the classic filler: texel ((v >> 16) & 255) * 256 +
// ((u >> 16) & 255) of a 256 x 256 texture per pixel, u and v stepping by du and
// dv in wrapping 32-bit arithmetic. An AVX2 form (eight indices at a step) is
// chosen at start when the processor has it; it writes the same pixels.
#pragma once
#include <cstdint>

// Spans shorter than this are drawn in line by the filler.
constexpr int TEXTURE_SPAN_VECTOR_MIN = 16;

using texture_span_fn = void (*)(uint32_t* out, int n, const uint32_t* texture, uint32_t u, uint32_t v,
                                 uint32_t du, uint32_t dv);

void texture_span_scalar(uint32_t* out, int n, const uint32_t* texture, uint32_t u, uint32_t v, uint32_t du,
                         uint32_t dv);
// The fastest form this processor runs.
extern const texture_span_fn texture_span;
// The AVX2 form when the processor has it, else null (for tests).
texture_span_fn texture_span_avx2_if_available();
