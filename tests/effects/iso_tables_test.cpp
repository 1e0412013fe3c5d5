// The triangle table: what every row must hold (exactly the crossed edges, outward
// winding, the counts of the published table) and published rows entry for entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "effects/iso_tables.h"

namespace {

struct v3 {
    float x, y, z;
};
v3 sub(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
v3 corner(int c) { return {float(iso_corner_offset[c][0]), float(iso_corner_offset[c][1]), float(iso_corner_offset[c][2])}; }
v3 mid(int e)
{
    v3 a = corner(iso_edge_corners[e][0]), b = corner(iso_edge_corners[e][1]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// The row's entries up to its -1.
std::vector<int> row_entries(int mask)
{
    const int32_t* row = iso_triangles().rows[mask];
    std::vector<int> out;
    for (int e = 0; e < ISO_ROW_ENTRIES && row[e] >= 0; ++e)
        out.push_back(row[e]);
    return out;
}

bool inside(int mask, int c) { return ((mask >> c) & 1) != 0; }

} // namespace

TEST(iso_tables, corner_and_edge_numbering)
{
    // Every edge joins two corners one cell apart along one axis, from low to high.
    for (int e = 0; e < 12; ++e) {
        v3 d = sub(corner(iso_edge_corners[e][1]), corner(iso_edge_corners[e][0]));
        EXPECT_EQ(d.x + d.y + d.z, 1.0f) << "edge " << e;
        EXPECT_EQ(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f) << "edge " << e;
    }
    EXPECT_EQ(iso_edge_corners[10][0], 3);
    EXPECT_EQ(iso_edge_corners[10][1], 7);
    EXPECT_EQ(iso_edge_corners[11][0], 2);
    EXPECT_EQ(iso_edge_corners[11][1], 6);
}

TEST(iso_tables, counts_of_triangles_per_row)
{
    const iso_triangle_table& t = iso_triangles();
    std::map<int, int> rows_with;
    int total = 0;
    for (int m = 0; m < 256; ++m) {
        int n = 0;
        while (n < ISO_ROW_ENTRIES && t.rows[m][n] >= 0)
            ++n;
        ASSERT_LT(n, ISO_ROW_ENTRIES) << "row " << m << " must end with -1";
        ASSERT_EQ(n % 3, 0) << "row " << m;
        EXPECT_EQ(t.triangle_count[m], n / 3) << "row " << m;
        ++rows_with[n / 3];
        total += n / 3;
    }
    EXPECT_EQ(total, 820);
    EXPECT_EQ(rows_with, (std::map<int, int>{{0, 2}, {1, 16}, {2, 50}, {3, 80}, {4, 76}, {5, 32}}));
    EXPECT_EQ(t.rows[0][0], -1);
    EXPECT_EQ(t.rows[255][0], -1);
}

TEST(iso_tables, each_row_uses_exactly_the_crossed_edges)
{
    const iso_triangle_table& t = iso_triangles();
    for (int m = 0; m < 256; ++m) {
        std::set<int> crossed, used;
        for (int e = 0; e < 12; ++e)
            if (inside(m, iso_edge_corners[e][0]) != inside(m, iso_edge_corners[e][1]))
                crossed.insert(e);
        for (int e = 0; e < ISO_ROW_ENTRIES && t.rows[m][e] >= 0; ++e)
            used.insert(t.rows[m][e]);
        EXPECT_EQ(used, crossed) << "row " << m;
        EXPECT_EQ(t.edge_count[m], used.size()) << "row " << m;
    }
}

TEST(iso_tables, triangles_face_from_inside_to_outside)
{
    // (P2 - P1) x (P3 - P1) over the edge midpoints leans along the edges' inside to
    // outside directions.
    const iso_triangle_table& t = iso_triangles();
    for (int m = 1; m < 255; ++m)
        for (int e = 0; e < ISO_ROW_ENTRIES && t.rows[m][e] >= 0; e += 3) {
            const int* r = &t.rows[m][e];
            v3 n = cross(sub(mid(r[1]), mid(r[0])), sub(mid(r[2]), mid(r[0])));
            float lean = 0;
            for (int q = 0; q < 3; ++q) {
                int a = iso_edge_corners[r[q]][0], b = iso_edge_corners[r[q]][1];
                v3 out = inside(m, a) ? sub(corner(b), corner(a)) : sub(corner(a), corner(b));
                lean += dot(n, out);
            }
            EXPECT_GT(lean, 0.0f) << "row " << m << " triangle " << e / 3;
        }
}

TEST(iso_tables, no_triangle_lies_in_a_cube_face)
{
    auto on_face = [](int e, int axis, int side) {
        return iso_corner_offset[iso_edge_corners[e][0]][axis] == side &&
               iso_corner_offset[iso_edge_corners[e][1]][axis] == side;
    };
    const iso_triangle_table& t = iso_triangles();
    for (int m = 1; m < 255; ++m)
        for (int e = 0; e < ISO_ROW_ENTRIES && t.rows[m][e] >= 0; e += 3)
            for (int axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side)
                    EXPECT_FALSE(on_face(t.rows[m][e], axis, side) && on_face(t.rows[m][e + 1], axis, side) &&
                                 on_face(t.rows[m][e + 2], axis, side))
                        << "row " << m << " triangle " << e / 3;
}

TEST(iso_tables, rows_close_within_the_cube)
{
    // Inside one row every segment between two edges is either on a cube face (used
    // once) or a diagonal shared by two triangles in opposite directions.
    const iso_triangle_table& t = iso_triangles();
    for (int m = 1; m < 255; ++m) {
        std::map<std::pair<int, int>, int> directed;
        for (int e = 0; e < ISO_ROW_ENTRIES && t.rows[m][e] >= 0; e += 3)
            for (int q = 0; q < 3; ++q)
                ++directed[{t.rows[m][e + q], t.rows[m][e + (q + 1) % 3]}];
        for (auto& [ab, n] : directed) {
            EXPECT_EQ(n, 1) << "row " << m;
            auto back = directed.find({ab.second, ab.first});
            if (back != directed.end()) {
                EXPECT_EQ(back->second, 1) << "row " << m;
            }
        }
    }
}

TEST(iso_tables, known_rows)
{
    // Rows of the published table in this cube's numbering, entry for entry.
    struct known {
        int mask;
        std::vector<int> entries;
    };
    const known rows[] = {
        {0, {}},
        {1, {3, 0, 8}},
        {2, {9, 0, 1}},
        {3, {3, 1, 8, 1, 9, 8}},
        {4, {11, 1, 2}},
        {8, {2, 3, 10}},
        {15, {11, 9, 8, 10, 11, 8}},
        {61, {0, 5, 7, 9, 5, 0, 0, 7, 10, 11, 1, 0, 0, 10, 11}},
        {254, {8, 0, 3}},
        {255, {}},
    };
    for (const known& k : rows)
        EXPECT_EQ(row_entries(k.mask), k.entries) << "mask " << k.mask;
    // Every row is padded with -1 to its end.
    for (int m = 0; m < 256; ++m)
        for (int e = static_cast<int>(row_entries(m).size()); e < ISO_ROW_ENTRIES; ++e)
            EXPECT_EQ(iso_triangles().rows[m][e], -1) << "mask " << m << " entry " << e;
    // The inside corners on a diagonal of a face are cut off one by one.
    EXPECT_EQ(iso_triangles().triangle_count[5], 2); // corners 0 and 2
}
