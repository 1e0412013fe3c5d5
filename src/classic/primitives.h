// Drawing primitives of the classic objects. Every target is a 32-bit buffer with
// rows of 512 pixels addressed through row_offset_512 (gtex_init_tables must have
// run), and every pixel written lies in the viewport test of in_viewport: columns
// 1..511 and rows 1..287 (column 0 and row 0 are never written).
#pragma once
#include "image/gtex.h"

#include <cstdint>

// 1 when (x, y) lies in columns 1..511 and rows 1..287, else 0.
inline int in_viewport(int x, int y)
{
    return (x > 0 && x < 512 && y > 0 && y < 288) ? 1 : 0;
}

// Bresenham line without its end point; a steep or diagonal line starts one pixel
// beside (x0, y0), so a line of length 0 plots (x0 + 1, y0).
void draw_line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour);

// Rows y0 up to but excluding y2 of the triangle (vertices ordered by y), each span
// from the left edge up to but excluding the right one, in 16.16 steps.
void fill_flat_triangle(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2,
                        uint32_t colour);

// Affine mapping of a 256 x 256 texture with u, v in texels; coordinates wrap every 256.
void fill_textured_triangle(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1,
                            int y1, int x2, int y2, int u0, int v0, int u1, int v1, int u2,
                            int v2);

// Byte-wise saturating add of the whole sprite with its top-left corner at (x, y),
// all four bytes; dest must be 512 pixels wide.
void gtex_add_sprite(gtex dest, gtex sprite, int x, int y);
