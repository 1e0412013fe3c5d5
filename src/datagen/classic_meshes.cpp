// Builders of the inner object, the meteor and the cube.
#include "datagen/classic_meshes.h"
#include "datagen/prng.h"

#include <cmath>

// Shapes ready-made primitives by scaling their vertices with two layers of noise under fixed
// seeds, and settles the face direction after the vertices have moved.
mesh classic_inside_mesh()
{
    mesh m = mesh_uv_sphere(24, 48, 4.0, 2.0);
    for (vec3d& p : m.pos) {
        double bump = noise3(11u, p.x * 2.2 + 9.0, p.y * 2.2 + 9.0, p.z * 2.2 + 9.0) * 0.6 +
                      noise3(12u, p.x * 5.0 + 3.0, p.y * 5.0 + 3.0, p.z * 5.0 + 3.0) * 0.25;
        // Noise depends on position, not on index, so vertices sharing a position move together
        // and no crack opens.
        p = v_mul(p, 420.0 * (1.0 + 0.14 * bump));
    }
    mesh_flip_winding(m); // seen from inside
    return m;
}

mesh classic_meteor_mesh()
{
    mesh m = mesh_icosphere(2);
    for (size_t i = 0; i < m.pos.size(); ++i) {
        vec3d p = m.pos[i];
        double bump = noise3(21u, p.x * 1.6 + 5.0, p.y * 1.6 + 5.0, p.z * 1.6 + 5.0) * 0.7 +
                      noise3(22u, p.x * 4.0 + 1.0, p.y * 4.0 + 1.0, p.z * 4.0 + 1.0) * 0.3;
        // Slightly flattened and stretched, like a real boulder.
        vec3d s = {p.x * 1.08, p.y * 0.92, p.z};
        m.pos[i] = v_mul(s, 100.0 * (1.0 + 0.22 * bump));
        // The z term keeps faces running along z from smearing into streaks. At z = 0, x = 75
        // gives u = 1.
        m.u[i] = 0.5 + (m.pos[i].x + 0.35 * m.pos[i].z) / 150.0;
        m.v[i] = 0.5 + (m.pos[i].y - 0.25 * m.pos[i].z) / 150.0;
    }
    mesh_orient_outward(m, {0, 0, 0});
    return m;
}

mesh classic_cube_mesh() { return mesh_grid_cube(80.0, 6); }
