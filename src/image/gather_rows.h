// Table-driven row copies of the distortion and the tunnel (internal). Each has an
// AVX2 form (indices eight at a time, the loads one by one), used when the image
// operations run on AVX2 (combine.h); the functions return false, doing nothing,
// when they do not apply, and the caller then runs its own scalar loop.
#pragma once
#include <cstdint>

// out[x] = in[clamp(start + offset[x], 0, last)] for x in 0..n-1; start + offset[x]
// must fit in 32 bits (the caller checks).
bool gather_row_clamped(uint32_t* out, const uint32_t* in, int32_t start, const int32_t* offset, int n, int32_t last);

// The tunnel row: e = entries[x] (distance in the low byte, angle in the high byte);
// out[x] = tex[((e & 255) + du & 255) * tex_width + ((e >> 8) + dv & 255)].
bool gather_tunnel_row(uint32_t* out, const uint16_t* entries, int n, const uint32_t* tex, int32_t tex_width,
                       uint32_t du, uint32_t dv);
