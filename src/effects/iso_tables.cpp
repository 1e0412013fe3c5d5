// The triangle table from the cube's topology.
//
// For a mask, the surface meets each cube face along segments between the face's
// crossed edges (those whose two corners lie on different sides). A face with two
// crossed edges has one segment. A face with four (inside corners diagonally
// opposite) is cut so that each inside corner is cut off on its own: the inside
// corners are never joined across a face diagonal. The rule depends only on the
// face's four corners, so neighbouring cubes agree on every shared face and the
// surface closes. With this rule the table holds 820 triangles (2 rows with none,
// 16 with one, 50 with two, 80 with three, 76 with four, 32 with five).
//
// Each segment is directed so that the polygon it bounds, read counter-clockwise,
// faces from the inside corners towards the outside ones; the directed segments
// chain into closed loops, one per sheet of surface in the cube, and each loop is
// fanned from its lowest-numbered edge that makes no triangle lying in a cube face. A triangle (apex, p, q) is stored as
// (q, apex, p), the same triangle with the same winding.
#include "effects/iso_tables.h"

#include <algorithm>

namespace {

struct vec {
    float x, y, z;
};
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

vec corner_pos(int c)
{
    return {float(iso_corner_offset[c][0]), float(iso_corner_offset[c][1]), float(iso_corner_offset[c][2])};
}

vec edge_mid(int e)
{
    vec a = corner_pos(iso_edge_corners[e][0]), b = corner_pos(iso_edge_corners[e][1]);
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

int edge_between(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((iso_edge_corners[e][0] == a && iso_edge_corners[e][1] == b) ||
            (iso_edge_corners[e][0] == b && iso_edge_corners[e][1] == a))
            return e;
    return -1;
}

// One cube face: its corners in order round the face and its outward normal.
struct cube_face {
    int corner[4];
    vec normal;
};

void make_faces(cube_face faces[6])
{
    int f = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side, ++f) {
            int on[4], count = 0;
            for (int c = 0; c < 8; ++c)
                if (iso_corner_offset[c][axis] == side)
                    on[count++] = c;
            // Walk round the face: each next corner is an edge neighbour of the last.
            cube_face& cf = faces[f];
            cf.corner[0] = on[0];
            bool used[4] = {true, false, false, false};
            for (int k = 1; k < 4; ++k)
                for (int q = 0; q < 4; ++q)
                    if (!used[q] && edge_between(cf.corner[k - 1], on[q]) >= 0) {
                        cf.corner[k] = on[q];
                        used[q] = true;
                        break;
                    }
            float s = side != 0 ? 1.0f : -1.0f;
            cf.normal = {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f};
        }
}

// Directed segment from edge a to edge b on face cf, where `out` points, within the
// face, from the inside part towards the outside part. The polygon lies on the
// cube's side of the face (-normal), so read counter-clockwise about an outward
// facing normal it runs along out x normal.
void add_segment(int next[12], const cube_face& cf, int a, int b, vec out)
{
    vec along = cross(out, cf.normal);
    if (dot(edge_mid(b) - edge_mid(a), along) > 0.0f)
        next[a] = b;
    else
        next[b] = a;
}

// Bit f set when edge e lies on face f (both its corners on that face).
int edge_faces(int e)
{
    int bits = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int a = iso_corner_offset[iso_edge_corners[e][0]][axis];
        if (a == iso_corner_offset[iso_edge_corners[e][1]][axis])
            bits |= 1 << (2 * axis + a);
    }
    return bits;
}

// The loop position to fan from: the lowest-numbered edge whose fan has no
// triangle with all three corners on one cube face (such a triangle would lie in
// the face, where the neighbouring cube's surface can lie too). A loop that goes
// through one face twice needs this; a loop with no such apex keeps its lowest edge.
int fan_apex(const int loop[12], int len)
{
    int order[12];
    len = len < 12 ? len : 12; // a loop crosses each of the 12 edges at most once
    for (int k = 0; k < len; ++k)
        order[k] = k;
    std::sort(order, order + len, [&](int a, int b) { return loop[a] < loop[b]; });
    for (int c = 0; c < len; ++c) {
        const int p = order[c];
        bool flat = false;
        for (int k = 1; k + 1 < len && !flat; ++k)
            flat = (edge_faces(loop[p]) & edge_faces(loop[(p + k) % len]) & edge_faces(loop[(p + k + 1) % len])) != 0;
        if (!flat)
            return p;
    }
    return order[0];
}

void build_row(const cube_face faces[6], int mask, int32_t row[ISO_ROW_ENTRIES], uint8_t& triangles,
               uint8_t& edges)
{
    auto inside = [mask](int c) { return ((mask >> c) & 1) != 0; };
    int next[12];
    for (int& e : next)
        e = -1;
    for (int f = 0; f < 6; ++f) {
        const cube_face& cf = faces[f];
        int side_edge[4]; // edge from corner k to corner k + 1 round the face
        int crossed[4], count = 0;
        for (int k = 0; k < 4; ++k) {
            side_edge[k] = edge_between(cf.corner[k], cf.corner[(k + 1) % 4]);
            if (inside(cf.corner[k]) != inside(cf.corner[(k + 1) % 4]))
                crossed[count++] = k;
        }
        if (count == 2) {
            vec in_sum{0, 0, 0}, out_sum{0, 0, 0};
            int n_in = 0, n_out = 0;
            for (int k = 0; k < 4; ++k) {
                vec p = corner_pos(cf.corner[k]);
                vec& sum = inside(cf.corner[k]) ? in_sum : out_sum;
                (inside(cf.corner[k]) ? n_in : n_out)++;
                sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
            }
            vec out = {out_sum.x / n_out - in_sum.x / n_in, out_sum.y / n_out - in_sum.y / n_in,
                       out_sum.z / n_out - in_sum.z / n_in};
            add_segment(next, cf, side_edge[crossed[0]], side_edge[crossed[1]], out);
        } else if (count == 4) {
            // Two inside corners on a diagonal: cut each off on its own.
            vec centre = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                vec p = corner_pos(cf.corner[k]);
                centre = {centre.x + p.x * 0.25f, centre.y + p.y * 0.25f, centre.z + p.z * 0.25f};
            }
            for (int k = 0; k < 4; ++k)
                if (inside(cf.corner[k]))
                    add_segment(next, cf, side_edge[(k + 3) % 4], side_edge[k], centre - corner_pos(cf.corner[k]));
        }
    }
    // Chain the segments into loops and fan each one.
    bool seen[12] = {};
    int n = 0;
    triangles = 0;
    edges = 0;
    for (int start = 0; start < 12; ++start) {
        if (next[start] < 0 || seen[start])
            continue;
        int loop[12], len = 0;
        for (int e = start; e >= 0 && !seen[e]; e = next[e]) {
            seen[e] = true;
            loop[len++] = e;
        }
        edges = static_cast<uint8_t>(edges + len);
        const int apex = fan_apex(loop, len);
        for (int k = 1; k + 1 < len && n + 3 < ISO_ROW_ENTRIES; ++k) {
            row[n++] = loop[(apex + k + 1) % len];
            row[n++] = loop[apex];
            row[n++] = loop[(apex + k) % len];
            ++triangles;
        }
    }
    for (; n < ISO_ROW_ENTRIES; ++n)
        row[n] = -1;
}

iso_triangle_table build_table()
{
    cube_face faces[6];
    make_faces(faces);
    iso_triangle_table t{};
    for (int m = 0; m < 256; ++m)
        build_row(faces, m, t.rows[m], t.triangle_count[m], t.edge_count[m]);
    return t;
}

} // namespace

const int iso_corner_offset[8][3] = {
    {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1},
};

const int iso_edge_corners[12][2] = {
    {0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6},
};

const iso_triangle_table& iso_triangles()
{
    static const iso_triangle_table table = build_table();
    return table;
}
