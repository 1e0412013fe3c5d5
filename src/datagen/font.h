// The house pixel font: 5 x 7 cells drawn by the project, upper case,
// digits and a little punctuation. Lower-case letters print as upper case;
// characters the font lacks print as a blank cell.
#pragma once
#include "datagen/canvas.h"

constexpr int FONT_CELL_W = 5;
constexpr int FONT_CELL_H = 7;

// Rows of one glyph, bit 4 the leftmost column; null for a blank.
const uint8_t* font_glyph(char c);

// Width in canvas pixels of a text at the given scale (one blank column between glyphs).
int font_text_width(const char* text, int scale);

// Draws the text into the mask with its top-left corner at (x, y). Each font
// pixel becomes a scale x scale block, shrunk by `gap` pixels on its right and
// lower side (0 for solid letters, 1 or more for the LED look). `slant`
// shears rows to the right by that many pixels per font row (italic).
void font_draw(mask& m, const char* text, int x, int y, int scale, int gap = 0, float slant = 0.0f);
// The same, centred horizontally on cx.
void font_draw_centred(mask& m, const char* text, int cx, int y, int scale, int gap = 0,
                       float slant = 0.0f);
