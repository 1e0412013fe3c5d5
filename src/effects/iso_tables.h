// Marching-cubes tables of the isosurface: the cube's corner and edge numbering,
// and the triangle table.
//
// Corner b of a cube sits at iso_corner_offset[b] (cells from the cube's lowest
// corner); bit b of a cube's mask is set when corner b is inside. Every edge runs
// from its lower corner to its higher one along one axis, so two cubes sharing an
// edge interpolate it in the same direction.
//
// The triangle table is the widely published marching-cubes table (the one printed
// for edges 0-1, 1-2, 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-4, 1-5, 2-6, 3-7, whose row
// for mask 1 reads 0, 8, 3), row for row the same triangles with the same winding,
// written in this cube's edge numbering: that table's edges 10 and 11 change
// places, and each of its triangles (a, b, c) is stored as (c, a, b). Each row
// therefore uses exactly the edges whose two corners lie on different sides, and
// each triangle (e1, e2, e3), Pn the midpoint of edge en, is wound so that
// (P2 - P1) x (P3 - P1) points from the inside corners towards the outside ones.
// It holds 820 triangles: 2 rows with none, 16 with one, 50 with two, 80 with
// three, 76 with four, 32 with five.
//
// As published, the table does not always cut a cube face whose inside corners lie
// on a diagonal the same way from both cubes that share the face, so a surface can
// have a small hole there (in seeded random metaball layouts, about one in 200).
#pragma once
#include <cstdint>

constexpr int ISO_ROW_ENTRIES = 16; // three edges per triangle, up to five triangles, -1 ends

extern const int iso_corner_offset[8][3];
extern const int iso_edge_corners[12][2];

struct iso_triangle_table {
    // Edge numbers, three per triangle, ended by -1 (and -1 to the row's end).
    int32_t rows[256][ISO_ROW_ENTRIES];
    uint8_t triangle_count[256]; // triangles in the row
    uint8_t edge_count[256];     // distinct edges the row uses: vertices one cube creates
};

const iso_triangle_table& iso_triangles();
