// Point and line primitives. Every write is kept inside the viewport-sized
// target: column width - 1 and row height - 1 are the last ones written, so a
// clip rectangle whose right or bottom is the viewport's width or height, a
// line that steps one column past its start and the right or lower neighbour of
// an anti-aliased pixel never reach outside the buffer or wrap into the next
// row. Pixels inside the target are exactly those of the unguarded drawers.
#pragma once
#include <cstdint>

struct render_rgb {
    int32_t r, g, b;
};

// 2 x 2 block weighted by the fractional position; each pixel becomes
// (old >> 1) + trunc(c * weight) / 2 per channel, at most 255.
void point_aa(uint32_t* pixels, float x, float y, render_rgb colour);
// Error-accumulator line: max(|dx|, |dy|) pixels, the end point not plotted.
void line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour);
// Cohen-Sutherland against the clip rectangle (inclusive), then line.
void line_clipped(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour);
// Two pixels wide, 24.8 ends; each pixel becomes (old + w * c / 256) / 2.
void line_aa(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b);
// Cohen-Sutherland against the clip rectangle, then line_aa.
void line_aa_clipped(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b);
