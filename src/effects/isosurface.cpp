// isosurface: construction, spheres, grid arrays and the mesh's name.
#include "effects/isosurface.h"

#include <ctime>

#include "log/log.h"
#include "scene/vescene.h"
#include "math/crand.h"

uint8_t face_crossings[256];

// Every field starts empty (see the class), so an object made either way is safe to use.
isosurface::isosurface()
{
    log_message("isosurface::isosurface()", LOG_TRACE, false);
}

isosurface::isosurface(int balls, float threshold)
{
    log_message("isosurface::isosurface(balls)", LOG_TRACE, false);
    init_balls(balls, threshold);
    mesh = new scene_mesh();
    mesh->alloc_vertices(ISO_MESH_VERTICES);
    mesh->alloc_faces(ISO_MESH_FACES);
    owns_mesh = 1;
}

// Everything this object made goes: the grid arrays, the spheres and the mesh,
// unless a scene has taken the mesh over.
isosurface::~isosurface()
{
    log_message("isosurface::~isosurface()", LOG_TRACE, false);
    release_grid();
    delete[] spheres;
    if (owns_mesh != 0)
        delete mesh;
}

bool isosurface::add_to_scene(vescene* scene)
{
    if (scene == nullptr || mesh == nullptr || owns_mesh == 0) {
        log_message("isosurface: no mesh of its own to hand to a scene", LOG_ERROR, false);
        return false;
    }
    if (scene->adopt_mesh(mesh) == 0xFFFF) {
        log_message("isosurface: the scene already lists the mesh", LOG_ERROR, false);
        return false;
    }
    owns_mesh = 0;
    return true;
}

int isosurface::init_balls(int balls, float threshold)
{
    log_message("void isosurface::init_balls(balls)", LOG_TRACE, false);
    if (balls < 0)
        balls = 0;
    delete[] spheres;
    sphere_count = balls;
    spheres = new sphere[static_cast<size_t>(balls)];
    crand_seed(static_cast<unsigned>(std::time(nullptr)));
    for (int i = 0; i < balls; ++i) {
        sphere_init(&spheres[i]);
        spheres[i].threshold = threshold;
        spheres[i].target.debug();
    }
    return 1;
}

void isosurface::release_grid()
{
    delete[] corner_values;
    delete[] corner_flags;
    delete[] cube_flags;
    delete[] queue;
    corner_values = nullptr;
    corner_flags = nullptr;
    cube_flags = nullptr;
    queue = nullptr;
    queue_capacity = 0;
    queue_length = 0;
}

void isosurface::set_gridsize(int size)
{
    log_message("void isosurface::set_gridsize(size)", LOG_TRACE, false);
    // A face is crossed when its four corners are neither all inside nor all outside.
    static const uint8_t face_corners[6] = {0x66, 0x99, 0xF0, 0x0F, 0xCC, 0x33}; // +x -x +y -y +z -z
    for (int m = 0; m < 256; ++m) {
        uint8_t bits = 0;
        for (int f = 0; f < 6; ++f) {
            int on = m & face_corners[f];
            if (on != 0 && on != face_corners[f])
                bits = static_cast<uint8_t>(bits | (1 << f));
        }
        face_crossings[m] = bits;
    }
    // The cell size divides by n and (n+1)^3 must stay well inside int32.
    if (size < 1 || size > ISO_MAX_GRID) {
        log_format(LOG_ERROR, false, "isosurface: grid size %i is outside 1..%i; the grid stays as it was",
                   size, ISO_MAX_GRID);
        return;
    }
    release_grid();
    n = size;
    cell = 2.0f / static_cast<float>(size);
    corner_plane = (size + 1) * (size + 1);
    cube_plane = size * size;
    const size_t corners = static_cast<size_t>(corner_plane) * static_cast<size_t>(size + 1);
    const size_t cubes = static_cast<size_t>(cube_plane) * static_cast<size_t>(size);
    corner_values = new float[corners]();
    corner_flags = new uint8_t[corners]();
    // Cube flags are indexed i + n j + n^2 k; (n+1)^3 entries leave room to spare.
    cube_flags = new uint8_t[corners]();
    // A cube is queued at most once per polygonization (its flag never goes back
    // to untouched), so room for every cube means the walk can never overflow.
    queue_capacity = static_cast<int32_t>(cubes);
    queue = new int32_t[3 * cubes];
    queue_length = 0;
}

int isosurface::get_spheres()
{
    log_message("int isosurface::get_spheres()", LOG_TRACE, false);
    return sphere_count;
}

void isosurface::set_name(const char* name)
{
    if (mesh != nullptr)
        scene_copy_name(mesh->name, name);
}
