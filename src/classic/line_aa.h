// Anti-aliased lines of the classic objects into a 512-wide 32-bit buffer.
// Each step along the main axis blends the two pixels across the line with weights
// from the line's fractional position: the pixel at the truncated position gets the
// fraction, its neighbour below (or right) the complement, so a line on a whole
// coordinate leaves its own row at weight 0 and paints the next one at 255.
// Blending averages the weighted line colour with the pixel already there.
// Set the clip window once with set_line_clip before draw_line_aa_clipped;
// object_draw_wire_aa draws a whole sorted, projected object.
#pragma once
#include "classic/object3d.h"

#include <cstdint>

// Window of draw_line_aa_clipped, edges included; all 0 until set_line_clip.
struct line_clip_rect {
    int32_t x_min, x_max, y_max, y_min;
};
extern line_clip_rect line_clip_window;

// 1 when 0 < index < 147456 (512 x 288), else 0.
int pixel_index_valid(int index);

// End points in pixels (24.8 inside); the last column or row is not drawn.
// Pixels are addressed as row_offset_512[row] + column and written only when
// pixel_index_valid holds, so a column just beyond either side lands at the other
// end of the neighbouring row; a row outside the row table draws nothing.
void draw_line_aa(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b);

// Sets line_clip_window (pixels, edges included); note the order x_min, x_max, y_max, y_min.
void set_line_clip(int x_min, int x_max, int y_max, int y_min);
// Cohen-Sutherland clip against line_clip_window, then draw_line_aa; nothing when
// the line lies outside.
void draw_line_aa_clipped(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g,
                          int b);

// object_draw_wire with draw_line_aa as its line.
void object_draw_wire_aa(uint32_t* pixels, const object3d& o);
