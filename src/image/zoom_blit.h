// Position-dependent copies: nearest-neighbour zoom, opaque sprite blit, light sprite.
// gtex_blit addresses its target through the row tables of gtex_init_tables.
#pragma once
#include "image/gtex.h"

// Stretches the source rectangle [x0, x1) x [y0, y1) over the whole destination, written
// contiguously from its first pixel. Steps fx = (x1 - x0) / width and fy = (y1 - y0) / height
// are floats; the coordinates are running double sums truncated toward zero. A source
// index outside the source (a rectangle that leaves it) is clamped to its first or last
// pixel, so nothing outside the source is read. Pixels are written in order, each
// reading the source as it stands then: in place (or with overlapping blocks) every
// row is read from the source again, never copied from the row written above.
void gtex_zoom(gtex dst, gtex src, int x0, int y0, int x1, int y1);
// The literal per-pixel running sums, kept as the reference of gtex_zoom.
void gtex_zoom_reference(gtex dst, gtex src, int x0, int y0, int x1, int y1);

// Copies the source with its top-left corner at (x, y) of a 512-wide target, all 32 bits.
// A point is drawn only when 0 < x + c < 512 and 0 < y + r < 384 (the rows of
// row_offset_512) and it lies inside the target: column 0 and row 0 are never drawn.
// Points are copied row by row in order; with images that share pixels each reads
// the source as the points before it left it.
void gtex_blit(gtex dst, gtex src, int x, int y);

// A circular light of the given colour: full colour in the centre, black on the ellipse
// touching the edges and outside it; top byte 0.
void gtex_light_sprite(gtex dst, uint32_t colour);
