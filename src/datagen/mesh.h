// Triangle meshes built by the generator, shared by the ASC and 3DS writers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct vec3d {
    double x, y, z;
};

inline vec3d v_add(vec3d a, vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3d v_sub(vec3d a, vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3d v_mul(vec3d a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double v_dot(vec3d a, vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3d v_cross(vec3d a, vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
vec3d v_norm(vec3d a);

struct mesh_face {
    uint16_t a, b, c;
    uint8_t ab, bc, ca; // edge visibility flags (1 = drawn by a wire frame)
    uint8_t material;   // index into the owner's material list (3DS scenes)
};

struct mesh {
    std::vector<vec3d> pos;
    std::vector<double> u, v; // texture coordinates, one pair per vertex
    std::vector<mesh_face> faces;
};

// Appends a quad a-b-c-d (in winding order) as two triangles a-b-c, a-c-d,
// flagging the four outer edges and hiding the diagonal.
void mesh_add_quad(mesh& m, int a, int b, int c, int d, uint8_t material = 0);
void mesh_flip_winding(mesh& m);
void mesh_translate(mesh& m, vec3d d);
// Turns every face whose normal points towards `centre` (star-shaped meshes).
void mesh_orient_outward(mesh& m, vec3d centre);

// Geodesic sphere: an icosahedron subdivided `levels` times, radius 1, all
// edges flagged; faces wound counter-clockwise seen from outside.
mesh mesh_icosphere(int levels);
// Latitude-longitude sphere of unit radius with a duplicated seam column so
// that u runs 0..u_repeat and v 0..v_repeat without a jump.
mesh mesh_uv_sphere(int rings, int segments, double u_repeat, double v_repeat);
// Cube of half size s, each face a grid of n x n quads, u and v across each face.
mesh mesh_grid_cube(double s, int n);
// Torus around the z axis: major radius R, minor radius r.
mesh mesh_torus(double R, double r, int segments, int sides);
// (p, q) torus knot tube of the given tube radius.
mesh mesh_torus_knot(int p, int q, double scale, double tube, int segments, int sides);
// Flat disc in the z = 0 plane of rings x segments quads, materials alternating
// in a checker (0 and 1), facing +z.
mesh mesh_checker_disc(double radius, int rings, int segments);
