// Perspective-correct texture fillers: float vertices sampled at pixel centres;
// 1/z, u/z and v/z are stepped from plane gradients and u, v are found by one
// division at the start of each row, after every block of PTEX_BLOCK pixels and
// for the remainder, with linear 16.16 steps between. They never touch the
// depth buffer. Texels wrap in a 256 x 256 window; a smaller texture is wrapped
// to its own size (rows to the largest power of two not above its height), so
// reads stay inside it; a 256 x 256 texture tiles exactly.
#pragma once
#include <cstdint>

constexpr int PTEX_BLOCK = 256;

// Perspective-correct texture; z is the camera depth (negative), u, v in texels.
void tri_ptex(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1,
              float z1, float u1, float v1, float x2, float y2, float z2, float u2, float v2,
              const uint32_t* texture, int texture_width, int texture_height);
// Perspective-correct texture times the colour r, g, b.
void tri_ptexmod(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1,
                 float z1, float u1, float v1, float x2, float y2, float z2, float u2, float v2,
                 const uint32_t* texture, int texture_width, int texture_height, int r, int g, int b);
// Perspective-correct texture blended with alpha 0..256.
void tri_ptex_alpha(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1, float y1,
                    float z1, float u1, float v1, float x2, float y2, float z2, float u2, float v2,
                    const uint32_t* texture, int texture_width, int texture_height, int alpha);
// Perspective-correct modulated texture, blended.
void tri_ptexmod_alpha(uint32_t* pixels, float x0, float y0, float z0, float u0, float v0, float x1,
                       float y1, float z1, float u1, float v1, float x2, float y2, float z2, float u2,
                       float v2, const uint32_t* texture, int texture_width, int texture_height, int r, int g,
                       int b, int alpha);
