// Painter's-order drawers of a classic object into a 512-wide 32-bit buffer.
// A sort (object_sort_faces, _range or _points) and object_project must have run;
// every drawer walks draw_order from its last entry down to 0, farthest first.
// Colours are written as (red << 16) | (green << 8) | blue, top byte 0.
#pragma once
#include "classic/object3d.h"
#include "image/gtex.h"

#include <cstdint>

// Light of face f: (n / 256) . light_dir with n its transformed normal, summed
// y, z, x; a value above 1 or below 0 counts as 0.
float object_face_intensity(const object3d& o, int f);
// colour[3] as a pixel, each channel times the face's intensity when lit is 1.
uint32_t object_face_colour(const object3d& o, int f, const int32_t colour[3], int32_t lit);

// Flagged edges (flag exactly 1) of front-facing visible faces, with draw_line.
void object_draw_wire(uint32_t* pixels, const object3d& o);
// Front-facing visible faces in fill_colour, one pixel right of the wire frame.
// The third argument is not used.
void object_draw_flat(uint32_t* pixels, const object3d& o, int unused);
// Every visible face with the 256 x 256 texture at the texel coordinates of work_vertices.
void object_draw_textured(uint32_t* pixels, const object3d& o, const uint32_t* texture);
// The sprite added once per visible vertex (order of object_sort_points), centred on it.
void object_draw_sprites(gtex dest, gtex sprite, const object3d& o);
// One pixel at each corner of front-facing visible faces. With dot_lit 1 a channel
// whose dot_colour field is nonzero becomes min(255, trunc(intensity * 256)) and a
// zero channel stays 0.
void object_draw_dots(uint32_t* pixels, const object3d& o);
