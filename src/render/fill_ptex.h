// Perspective-correct texture fillers: float vertices sampled at pixel centres;
// 1/z, u/z and v/z are stepped from plane gradients and u, v are found by one
// division at the start of each row, after every block of PTEX_BLOCK pixels and
// for the remainder, with linear 16.16 steps between. They never touch the
// depth buffer. Texel (row (v >> 16) mod 256, column (u >> 16) mod 256): the
// coordinates wrap in a 256 x 256 window, so a 256 x 256 texture tiles exactly
// and a wider one uses its first 256 columns. In a texture smaller than the
// window a row at or past its height is taken modulo the height, and a column
// at or past its width modulo the width, so reads never leave the texture and
// every texel inside it is read where the window says. Nothing is drawn for a
// null texture, a size that is not positive or width x height beyond 2^31 - 1.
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
