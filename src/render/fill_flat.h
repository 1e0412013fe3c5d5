// Flat and Gouraud triangle fillers. Integer screen vertices, already clipped
// to the target; edges step in 16.16, depth in 24.8 (z << 8), colours in 16.16.
// Rows run from the top vertex up to but not including the bottom one; a span
// covers xl up to but not including xr. Depth-tested members write a pixel when
// its new depth is >= the stored word (ties go to the later triangle).
// Alpha members blend d + (((s - d) * alpha) >> 8) per channel, alpha 0..256.
// The render modes (modes.h) call them; they can also be called directly with screen
// vertices.
#pragma once
#include <cstdint>

// Flat colour (0x00RRGGBB), no depth test.
void tri_flat(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour);
// Flat colour, depth-tested; z are 24.8 depths.
void tri_flat_z(uint32_t* pixels, int x0, int y0, int z0, int x1, int y1, int z1, int x2, int y2, int z2,
                uint32_t colour);
// Flat colour blended with alpha 0..256.
void tri_flat_alpha(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour,
                    int alpha);
// Flat colour, depth-tested and blended.
void tri_flat_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int x1, int y1, int z1, int x2, int y2,
                      int z2, uint32_t colour, int alpha);

// Colours r, g, b 0..255 per vertex, interpolated.
void tri_gouraud(uint32_t* pixels, int x0, int y0, int r0, int g0, int b0, int x1, int y1, int r1, int g1,
                 int b1, int x2, int y2, int r2, int g2, int b2);
// Gouraud, depth-tested.
void tri_gouraud_z(uint32_t* pixels, int x0, int y0, int z0, int r0, int g0, int b0, int x1, int y1, int z1,
                   int r1, int g1, int b1, int x2, int y2, int z2, int r2, int g2, int b2);
// Gouraud, blended with alpha 0..256.
void tri_gouraud_alpha(uint32_t* pixels, int x0, int y0, int r0, int g0, int b0, int x1, int y1, int r1,
                       int g1, int b1, int x2, int y2, int r2, int g2, int b2, int alpha);
// Gouraud, depth-tested and blended.
void tri_gouraud_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int r0, int g0, int b0, int x1, int y1,
                         int z1, int r1, int g1, int b1, int x2, int y2, int z2, int r2, int g2, int b2,
                         int alpha);
