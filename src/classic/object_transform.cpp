#include "classic/object_transform.h"

#include "classic/mat4.h"

#include <cmath>
#include <emmintrin.h>

void object_set_light(object3d& o, int x0, int y0, int z0, int x1, int y1, int z1)
{
    int dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    float len = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
    if (len == 0.0f) {
        o.light_dir[0] = o.light_dir[1] = o.light_dir[2] = 0.0f;
        return;
    }
    // From (0, 0, 0) to (3, 0, 4) the length is 5 and the direction (0.6, 0, 0.8).
    o.light_dir[0] = static_cast<float>(dx) / len;
    o.light_dir[1] = static_cast<float>(dy) / len;
    o.light_dir[2] = static_cast<float>(dz) / len;
}

namespace {

// The loops read a copy of the matrix, which their stores cannot touch, so it
// stays in registers.
void transform_vertices(object3d& o)
{
    float m[16];
    mat4_copy(o.vertex_matrix, m);
    for (int i = 0; i < o.vertex_count; ++i)
        mat4_transform(m, &o.vertices[i].x, &o.work_vertices[i].x);
}

// The normals go through the same point transform, translation row included.
void transform_normals(object3d& o)
{
    float m[16];
    mat4_copy(o.normal_matrix, m);
    for (int f = 0; f < o.face_count; ++f)
        mat4_transform(m, o.face_normals[f], o.work_normals[f]);
}

} // namespace

void object_rotate(object3d& o, float ax, float ay, float az)
{
    mat4_rotate(o.vertex_matrix, ax, ay, az);
    transform_vertices(o);
    mat4_rotate(o.normal_matrix, ax, ay, az);
    transform_normals(o);
}

void object_rotate_matrices(object3d& o, float ax, float ay, float az)
{
    mat4_rotate(o.vertex_matrix, ax, ay, az);
    mat4_rotate(o.normal_matrix, ax, ay, az);
}

void object_transform(object3d& o)
{
    transform_vertices(o);
    transform_normals(o);
}

namespace {

// A working depth of exactly 0 (either sign) becomes 1, in place.
float project_depth(object_vertex& w)
{
    if (w.z == 0.0f)
        w.z = 1.0f;
    return w.z;
}

__m128 load_xy(const object_vertex& v)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
}

} // namespace

// Two vertices at a step, x0 y0 x1 y1 in the lanes of one multiply, divide and
// add: the same float operations as one vertex at a time.
void object_project(object3d& o, int cx, int cy)
{
    const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    const __m128 centre = _mm_setr_ps(fx, fy, fx, fy), scale = _mm_set1_ps(120.0f);
    int i = 0;
    for (; i + 2 <= o.vertex_count; i += 2) {
        object_vertex &w0 = o.work_vertices[i], &w1 = o.work_vertices[i + 1];
        const float z0 = project_depth(w0), z1 = project_depth(w1);
        const __m128 xy = _mm_movelh_ps(load_xy(w0), load_xy(w1));
        const __m128 z = _mm_setr_ps(z0, z0, z1, z1);
        const __m128 s = _mm_add_ps(_mm_div_ps(_mm_mul_ps(xy, scale), z), centre);
        _mm_storel_pi(reinterpret_cast<__m64*>(&o.screen_vertices[i].x), s);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&o.screen_vertices[i + 1].x), s);
    }
    for (; i < o.vertex_count; ++i) {
        object_vertex& w = o.work_vertices[i];
        const float z = project_depth(w);
        o.screen_vertices[i].x = w.x * 120.0f / z + fx;
        o.screen_vertices[i].y = w.y * 120.0f / z + fy;
    }
}

void object_project_scaled(object3d& o, int cx, int cy, float scale)
{
    const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    for (int i = 0; i < o.vertex_count; ++i) {
        const object_vertex& w = o.work_vertices[i];
        // The factor is 1 at depth 0 and shrinks with distance: scale 1 and z = -120 give 0.5,
        // with no mirroring.
        float f = 120.0f / (120.0f - scale * w.z);
        o.screen_vertices[i].x = scale * w.x * f + fx;
        o.screen_vertices[i].y = scale * w.y * f + fy;
    }
}

// The sine is the C library's double sin of the float sum; the displaced depth is
// rounded back to float.
void object_wobble(object3d& o, float phase, int amplitude)
{
    for (int i = 0; i < o.vertex_count; ++i) {
        float& z = o.work_vertices[i].z;
        // Neighbouring indices are one radian apart, so the wave follows the vertex list's order,
        // not the object's shape.
        z = static_cast<float>(z + std::sin(static_cast<double>(static_cast<float>(i) + phase)) * amplitude);
    }
}
