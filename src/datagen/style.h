// The house look shared by the painters: palette, chrome and neon gradients,
// glowing text and the starfield.
#pragma once
#include "datagen/canvas.h"
#include "datagen/font.h"

namespace style {

const rgb black = {0, 0, 0};
const rgb white = {1, 1, 1};
const rgb violet = {0.45f, 0.12f, 0.85f};
const rgb magenta = {1.0f, 0.2f, 0.75f};
const rgb cyan = {0.2f, 0.85f, 1.0f};
const rgb amber = {1.0f, 0.62f, 0.15f};
const rgb deep = {0.05f, 0.02f, 0.12f};

// Chrome: cold sky above the middle, warm ground below, a bright horizon line.
extern const gradient_stop chrome[6];
// Neon: white core shading into magenta.
extern const gradient_stop neon[3];
// Ice: white into cyan.
extern const gradient_stop ice[3];
// Fire: yellow-white into orange and red.
extern const gradient_stop fire[3];

// Text drawn as one glowing line: the coverage mask of the text, glowed in
// `glow` and filled with the gradient over its own height.
void glow_text(canvas& c, const char* text, int cx, int y, int scale, int gap, float slant,
               rgb glow, float glow_gain, int glow_radius, const gradient_stop* fill, int stops);
// Sparse twinkling points, deterministic from the seed.
void starfield(canvas& c, uint32_t seed, int count, float brightness);
// Horizontal glowing line from x0 to x1 at row y.
void glow_line(canvas& c, float x0, float y0, float x1, float y1, rgb colour, float gain);

} // namespace style
