// isosurface: soft spheres (metaballs) wandering inside the cube [-1, 1]^3, and
// the surface where their summed field reaches a threshold, polygonized into a
// fixed-capacity scene_mesh by marching cubes that follow the surface from cube to
// cube instead of visiting the whole grid.
//
// Calling order: construct with a count and a threshold, set_gridsize, then per
// frame update and polygonize, then draw the mesh like any loaded one. Mesh
// coordinates are world coordinates times ISO_MESH_SCALE.
//
// The mesh has one owner. The isosurface owns it until add_to_scene hands it to a
// vescene, which then owns it as it owns a loaded mesh (and deletes it with its
// others); the isosurface goes on rebuilding it in place, so the scene must outlive
// every later polygonize. Either of the two may be destroyed first.
#pragma once
#include <cstdint>

#include "math/vector3d.h"
#include "scene/scene_records.h"

constexpr int ISO_MESH_VERTICES = 10000; // room in the output mesh's per-vertex arrays
constexpr int ISO_MESH_FACES = 10000;    // room in its face array
constexpr float ISO_MESH_SCALE = 100.0f; // world to mesh units
constexpr float ISO_MIN_DIST2 = 0.0001f; // the field's floor under d^2
constexpr int ISO_MAX_GRID = 256;        // set_gridsize refuses larger grids

// Cube flags.
constexpr uint8_t ISO_CUBE_UNTOUCHED = 0;
constexpr uint8_t ISO_CUBE_DONE = 1;   // polygonized
constexpr uint8_t ISO_CUBE_QUEUED = 2;

// Bits of face_crossings: the cube faces that the surface crosses.
constexpr uint8_t ISO_CROSS_PX = 1, ISO_CROSS_NX = 2, ISO_CROSS_PY = 4, ISO_CROSS_NY = 8,
                  ISO_CROSS_PZ = 16, ISO_CROSS_NZ = 32;

// For each corner mask, the faces whose four corners are neither all inside nor
// all outside. Built by isosurface::set_gridsize.
extern uint8_t face_crossings[256];

class vescene;

struct sphere {
    vector3d position; // centre, kept inside [cell - 1, 1 - cell] on each axis
    vector3d velocity; // units per time unit
    vector3d target;   // where it steers, each coordinate in [-0.5, 0.5]
    float strength;    // 1.0
    float timer;       // time left until a new target, in [0, 1]
    float threshold;   // iso level of the surface walk that starts from this sphere
};

class isosurface {
public:
    scene_mesh* mesh = nullptr;       // the output mesh, owned here until add_to_scene
    sphere* spheres = nullptr;        // sphere_count of them
    int32_t vertex_counter = 0;       // vertices made by the running polygonization
    int32_t face_counter = 0;         // faces made by it
    float* corner_values = nullptr;   // (n+1)^3 cached field values
    float cell = 0.0f;                // 2 / n, a cube's edge length
    int32_t n = 0;                    // cubes per axis
    int32_t corner_plane = 0;         // (n+1)^2, the k stride of the corner arrays
    int32_t cube_plane = 0;           // n^2, the k stride of the cube flags
    int32_t* queue = nullptr;         // pending cubes, i, j, k per entry, taken last in first out
    int32_t queue_length = 0;         // entries in the queue
    int32_t sphere_count = 0;
    uint8_t* corner_flags = nullptr;  // 1 = the corner's value is cached
    uint8_t* cube_flags = nullptr;    // ISO_CUBE_*
    // Bounds of the arrays above.
    int32_t queue_capacity = 0;       // entries; every cube fits once, so the walk never drops one
    uint8_t mesh_full = 0;            // 1 when the last polygonization stopped for want of mesh room
    uint8_t owns_mesh = 0;            // 1 while the mesh is this object's to delete

    // Everything empty: no spheres, no grid, no mesh. polygonize then does nothing.
    isosurface();
    // init_balls, then the output mesh with room for ISO_MESH_VERTICES and ISO_MESH_FACES.
    isosurface(int balls, float threshold);
    // Frees the spheres, the grid arrays and the mesh.
    ~isosurface();
    isosurface(const isosurface&) = delete;
    isosurface& operator=(const isosurface&) = delete;

    // Seeds crand() with the time and gives every sphere a random start; prints each
    // target with vector3d::debug. Replaces earlier spheres. Returns 1.
    int init_balls(int balls, float threshold);
    // Position and velocity 0, a random target and timer, strength 1.
    void sphere_init(sphere* s);
    // face_crossings and the grid arrays for n cubes per axis. A size below 1 or
    // above ISO_MAX_GRID is refused with a log line and the grid stays as it was.
    void set_gridsize(int size);
    // The number of spheres.
    int get_spheres();
    // At most 255 characters are kept.
    void set_name(const char* name);
    // Moves every sphere by dt.
    void update(float dt);
    // Rebuilds the mesh from the current spheres.
    void polygonize();
    // Appends the mesh to the scene's meshes and hands it over (see above). False,
    // with a log line, when there is no mesh or it was handed over before.
    bool add_to_scene(vescene* scene);

    // The field at p (world units): sum of strength / max(d^2, ISO_MIN_DIST2).
    float field(float x, float y, float z) const;
    // Cached field value at grid corner (i, j, k); 0 on the grid's outer layer and
    // for a corner off the grid.
    float corner_value(int i, int j, int k);
    // Triangles of cube (i, j, k) at threshold t into the mesh; marks it done and
    // returns its mask, or -1 with nothing written when the mesh has no room for
    // them (mesh_full is then set) or the cube is not on the grid.
    int polygonize_cube(int i, int j, int k, float t);

private:
    float corner_at(int i, int j, int k); // corner_value for a corner known to be on the grid
    void release_grid();
    void queue_cube(int i, int j, int k);
    void propagate(int i, int j, int k, int mask);
    // Normal and uv of mesh vertex index, stored at p (mesh units).
    void vertex_attributes(int index, const vector3d& p);
};
