// isosurface: the surface-following polygonizer. Each sphere's walk starts at the
// cube holding its centre, goes down in z through cubes that lie wholly inside
// until it meets the surface, then follows the surface through every cube face
// it crosses, with an explicit last-in-first-out queue (no recursion).
#include <algorithm>
#include <cmath>

#include "effects/iso_tables.h"
#include "effects/isosurface.h"

float isosurface::field(float x, float y, float z) const
{
    float f = 0.0f;
    for (int s = 0; s < sphere_count; ++s) {
        const sphere& b = spheres[s];
        float dx = x - b.position.x, dy = y - b.position.y, dz = z - b.position.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        f += b.strength / std::max(d2, ISO_MIN_DIST2); // the floor keeps a centre finite
    }
    return f;
}

float isosurface::corner_value(int i, int j, int k)
{
    if (corner_flags == nullptr || i < 0 || j < 0 || k < 0 || i > n || j > n || k > n)
        return 0.0f;
    return corner_at(i, j, k);
}

float isosurface::corner_at(int i, int j, int k)
{
    const int idx = i + (n + 1) * j + corner_plane * k;
    if (corner_flags[idx])
        return corner_values[idx];
    float v = 0.0f; // the outer layer always counts as outside
    if (i > 0 && j > 0 && k > 0 && i < n && j < n && k < n)
        v = field(static_cast<float>(i) * cell - 1.0f, static_cast<float>(j) * cell - 1.0f,
                  static_cast<float>(k) * cell - 1.0f);
    corner_values[idx] = v;
    corner_flags[idx] = 1;
    return v;
}

// The normal is the field's downhill direction, G = sum 2 s (P - c) / |P - c|^4,
// with P in mesh units and the centres c as stored, in world units. The same
// floor as the field's keeps a vertex on a centre finite.
void isosurface::vertex_attributes(int index, const vector3d& p)
{
    float gx = 0.0f, gy = 0.0f, gz = 0.0f;
    for (int s = 0; s < sphere_count; ++s) {
        const sphere& b = spheres[s];
        float dx = p.x - b.position.x, dy = p.y - b.position.y, dz = p.z - b.position.z;
        float d2 = std::max(dx * dx + dy * dy + dz * dz, ISO_MIN_DIST2);
        float k = 2.0f * b.strength / (d2 * d2);
        gx += k * dx;
        gy += k * dy;
        gz += k * dz;
    }
    // G / |G|, or (0, 0, 0) when |G| is 0. In double: far from the centres |G| is
    // tiny (|P - c|^-3 in mesh units) and its square would underflow a float.
    const double len = std::sqrt(double(gx) * gx + double(gy) * gy + double(gz) * gz);
    if (len > 0.0)
        mesh->normals[index].set(float(gx / len), float(gy / len), float(gz / len));
    else
        mesh->normals[index].set(0.0f, 0.0f, 0.0f);
    mesh->uv[2 * index] = (p.x + 1.0f) * 0.5f;
    mesh->uv[2 * index + 1] = (p.y + 1.0f) * 0.5f;
}

int isosurface::polygonize_cube(int i, int j, int k, float t)
{
    if (mesh == nullptr || cube_flags == nullptr || i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n)
        return -1;
    float v[8];
    int mask = 0;
    for (int c = 0; c < 8; ++c) {
        v[c] = corner_at(i + iso_corner_offset[c][0], j + iso_corner_offset[c][1], k + iso_corner_offset[c][2]);
        if (v[c] > t)
            mask |= 1 << c;
    }
    const iso_triangle_table& table = iso_triangles();
    // Whole cubes only: a cube whose vertices or faces do not fit writes nothing.
    // Faces index vertices with 16 bits, which bounds the vertices too.
    const int vertex_room = std::min(mesh->vertex_capacity, 65536);
    if (vertex_counter + table.edge_count[mask] > vertex_room ||
        face_counter + table.triangle_count[mask] > mesh->face_capacity) {
        mesh_full = 1;
        return -1;
    }
    const float x0 = static_cast<float>(i) * cell - 1.0f, y0 = static_cast<float>(j) * cell - 1.0f,
                z0 = static_cast<float>(k) * cell - 1.0f;
    int cache[12]; // vertices are shared only within the cube
    std::fill(cache, cache + 12, -1);
    const int32_t* row = table.rows[mask];
    for (int e = 0; e < ISO_ROW_ENTRIES && row[e] >= 0; e += 3) {
        unsigned short idx[3];
        for (int q = 0; q < 3; ++q) {
            const int edge = row[e + q];
            if (cache[edge] < 0) {
                const int a = iso_edge_corners[edge][0], b = iso_edge_corners[edge][1];
                // One corner is above t and the other not, so vb - va is never 0.
                const float s = (t - v[a]) / (v[b] - v[a]);
                float off[3];
                for (int ax = 0; ax < 3; ++ax)
                    off[ax] = ((1.0f - s) * static_cast<float>(iso_corner_offset[a][ax]) +
                               s * static_cast<float>(iso_corner_offset[b][ax])) * cell;
                vector3d p((x0 + off[0]) * ISO_MESH_SCALE, (y0 + off[1]) * ISO_MESH_SCALE,
                           (z0 + off[2]) * ISO_MESH_SCALE);
                mesh->vertices[vertex_counter] = p;
                vertex_attributes(vertex_counter, p);
                cache[edge] = vertex_counter++;
            }
            idx[q] = static_cast<unsigned short>(cache[edge]);
        }
        scene_face& f = mesh->faces[face_counter++];
        f.a = idx[0];
        f.b = idx[1];
        f.c = idx[2];
        f.material = nullptr;
    }
    cube_flags[i + n * j + cube_plane * k] = ISO_CUBE_DONE;
    return mask;
}

void isosurface::queue_cube(int i, int j, int k)
{
    // Neighbours past the grid are never queued; with a threshold above 0 the outer
    // layer is outside and the walk never asks for them.
    if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n)
        return;
    uint8_t& flag = cube_flags[i + n * j + cube_plane * k];
    if (flag == ISO_CUBE_DONE || flag == ISO_CUBE_QUEUED || queue_length >= queue_capacity)
        return;
    int32_t* q = queue + 3 * queue_length++;
    q[0] = i;
    q[1] = j;
    q[2] = k;
    flag = ISO_CUBE_QUEUED;
}

void isosurface::propagate(int i, int j, int k, int mask)
{
    const uint8_t f = face_crossings[mask];
    if (f & ISO_CROSS_PX) queue_cube(i + 1, j, k);
    if (f & ISO_CROSS_NX) queue_cube(i - 1, j, k);
    if (f & ISO_CROSS_PY) queue_cube(i, j + 1, k);
    if (f & ISO_CROSS_NY) queue_cube(i, j - 1, k);
    if (f & ISO_CROSS_PZ) queue_cube(i, j, k + 1);
    if (f & ISO_CROSS_NZ) queue_cube(i, j, k - 1);
}

namespace {
// trunc((p + 1) / cell + 0.5), held to the grid (a centre outside it, or not a
// number, starts at the nearest cube).
int start_index(float p, float cell, int n)
{
    float g = (p + 1.0f) / cell + 0.5f;
    if (!(g >= 0.0f))
        return 0;
    if (g >= static_cast<float>(n - 1))
        return n - 1;
    return static_cast<int>(g);
}
} // namespace

void isosurface::polygonize()
{
    vertex_counter = 0;
    face_counter = 0;
    mesh_full = 0;
    if (mesh == nullptr)
        return;
    mesh->vertex_count = 0;
    mesh->face_count = 0;
    if (corner_flags == nullptr || n < 1)
        return; // no grid yet
    const size_t corners = static_cast<size_t>(corner_plane) * static_cast<size_t>(n + 1);
    std::fill(corner_flags, corner_flags + corners, uint8_t{0});
    std::fill(cube_flags, cube_flags + corners, ISO_CUBE_UNTOUCHED);
    queue_length = 0;

    bool room = true;
    for (int s = 0; s < sphere_count && room; ++s) {
        const float t = spheres[s].threshold;
        int i = start_index(spheres[s].position.x, cell, n);
        int j = start_index(spheres[s].position.y, cell, n);
        int k = start_index(spheres[s].position.z, cell, n);
        // Down in z through cubes wholly inside until one the surface crosses.
        int mask = -1;
        while (k >= 0 && cube_flags[i + n * j + cube_plane * k] != ISO_CUBE_DONE) {
            mask = polygonize_cube(i, j, k, t);
            if (mask != 255)
                break;
            --k;
        }
        if (mask < 0) {
            room = !mesh_full;
            continue; // already polygonized, or no room left
        }
        if (mask == 255)
            continue; // ran out of grid below (a threshold of 0 or less)
        propagate(i, j, k, mask);
        while (queue_length > 0 && room) {
            const int32_t* q = queue + 3 * --queue_length;
            const int qi = q[0], qj = q[1], qk = q[2];
            mask = polygonize_cube(qi, qj, qk, t);
            if (mask < 0)
                room = false;
            else
                propagate(qi, qj, qk, mask);
        }
        queue_length = 0;
    }
    mesh->vertex_count = vertex_counter;
    mesh->face_count = face_counter;
}
