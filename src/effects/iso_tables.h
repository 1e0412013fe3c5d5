// Marching-cubes tables of the isosurface: the cube's corner and edge numbering,
// and the triangle table derived from that topology when first asked for.
//
// Corner b of a cube sits at iso_corner_offset[b] (cells from the cube's lowest
// corner); bit b of a cube's mask is set when corner b is inside. Every edge runs
// from its lower corner to its higher one along one axis, so two cubes sharing an
// edge interpolate it in the same direction.
#pragma once
#include <cstdint>

constexpr int ISO_ROW_ENTRIES = 16; // three edges per triangle, up to five triangles, -1 ends

extern const int iso_corner_offset[8][3];
extern const int iso_edge_corners[12][2];

struct iso_triangle_table {
    // Edge numbers, three per triangle, ended by -1.
    int32_t rows[256][ISO_ROW_ENTRIES];
    uint8_t triangle_count[256]; // triangles in the row
    uint8_t edge_count[256];     // distinct edges the row uses: vertices one cube creates
};

// Built once from the corner and edge topology (see iso_tables.cpp).
const iso_triangle_table& iso_triangles();
