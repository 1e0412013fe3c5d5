// The classic fillers over a list of triangles that share a table of corners: a
// mesh's faces in one call, each drawn exactly as fill_flat_triangle or
// fill_textured_triangle (primitives.h) draws it alone, in list order.
#pragma once
#include "classic/texture_span.h"

#include <cstdint>

// A corner as the fillers take it: screen x and y, texel u and v (0 for the flat filler).
struct fill_corner {
    int32_t x, y, u, v;
};

// The three corners of a triangle, in the fillers' argument order.
struct fill_face {
    fill_corner a, b, c;
};

// faces[0..count) in turn, each as fill_textured_triangle draws it.
void fill_textured_triangles(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
// faces[0..count) in turn, each as fill_flat_triangle draws it in colours[i].
void fill_flat_triangles(uint32_t* pixels, const fill_face* faces, const uint32_t* colours, int count);

// The list forms of each textured form (texture_span.h), for tests.
using textured_list_fn = void (*)(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
textured_list_fn fill_textured_list_of(textured_fill_fn form);
void fill_textured_triangles_plain(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
void fill_textured_triangles_bmi2(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
void fill_textured_triangles_avx2_plain(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
void fill_textured_triangles_avx2(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count);
