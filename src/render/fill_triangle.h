// The integer triangle filler behind every flat, Gouraud and affine texture
// mode, as one function template over the mode flags that change its pixel step
// (RENDER_ZBUFFER, RENDER_ALPHA, RENDER_GOURAUD, RENDER_TEXTURE, RENDER_MODULATE).
// Defined in edge_walk.h; instantiated once per mode in fill_flat.cpp and
// fill_tex.cpp, so coverage and depth are the same in every mode.
#pragma once
#include <cstdint>

namespace render_fill {

// One screen vertex in whole units: pixels, truncated depth, texels, 0..255.
struct vertex {
    int32_t x, y, z, u, v, r, g, b;
};

// Per-triangle values; fields a mode does not use are ignored.
struct uniforms {
    uint32_t colour; // packed 0x00RRGGBB for the flat modes
    int32_t alpha;   // 0..256
    int32_t r, g, b; // modulation colour
    const uint32_t* texture;
    int32_t texture_width;
    int32_t texture_height;
};

template <uint32_t F>
void triangle(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2, const uniforms& un);

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VELMAR_FILL_AVX2 1
#endif

// Pixels per step of the spans: 8 (AVX2) or 4, as the processor allows; 1
// selects the plain per-pixel loop, which gives the same pixels and is kept as
// the reference the tests compare against.
extern int fill_lanes;
// The widest that this processor runs.
int fill_lanes_best();

} // namespace render_fill

// The perspective filler behind the four perspective modes, a template over
// RENDER_ALPHA and RENDER_MODULATE (fill_ptex.cpp).
namespace render_ptex {

struct vertex {
    float x, y, z, u, v; // screen pixels, camera depth (negative), texels
};

struct uniforms {
    const uint32_t* texture;
    int32_t texture_width;
    int32_t texture_height;
    int32_t r, g, b; // modulation colour
    int32_t alpha;
};

template <uint32_t F>
void triangle(uint32_t* pixels, const vertex& v0, const vertex& v1, const vertex& v2, const uniforms& un);

// a / n truncated toward zero for n in 1 .. PTEX_BLOCK - 1, by one multiply with
// a reciprocal rounded up (exact for every 32-bit a); no division per row.
int32_t div_small(int32_t a, int32_t n);

} // namespace render_ptex
