// Horizontal box blurs of 512-wide images, addressed by row through row_offset_512.
// The window of pixel (x, y) is the radius + 1 source pixels ending at row_offset_512[y] + x
// (near the left edge it runs into the end of the row above). Rows 1 .. height - 2 of the
// destination are computed; each channel's sum is divided by radius + 1 (toward zero);
// top byte 0. Source pixels outside the source read as black, results that would land
// outside the destination are dropped, and rows beyond the row table are not drawn.
// A negative radius counts as 0 (a radius of -1 would divide by zero); radii are
// limited to BLUR_MAX_RADIUS.
// Both blurs need the row tables of gtex_init_tables; the _reference forms are for the
// tests.
#pragma once
#include "image/gtex.h"

constexpr int BLUR_MAX_RADIUS = 65535;

// Writes at row_offset_512[y] + x - radius / 2 (the window centred).
void gtex_blur_horizontal(gtex dst, gtex src, int radius);
// Writes at row_offset_512[y + dy] + x + dx (the window not centred).
void gtex_blur_shifted(gtex dst, gtex src, int dx, int dy, int radius);

// References: the whole window summed for every pixel, as literally defined. The fast
// forms keep a running sum and equal these bit for bit; they fall back to these when
// the two images share pixels (where later windows read earlier results).
void gtex_blur_horizontal_reference(gtex dst, gtex src, int radius);
// The reference of gtex_blur_shifted.
void gtex_blur_shifted_reference(gtex dst, gtex src, int dx, int dy, int radius);
