// Mesh builders: spheres, cube, tori, knot and the checker floor.
#include "datagen/mesh.h"

#include <cmath>
#include <array>
#include <map>
#include <tuple>
#include <utility>

namespace {
// Builds triangle meshes by computing vertex positions and texture coordinates row by row, then
// joining neighbouring rows with faces that index into them. Most builders emit quads through one
// helper that also sets the wire-frame edge flags, and some then check each face's normal and swap
// two corners where it points inward. Whenever b and c are swapped, ab and ca must be swapped too,
// or the flags describe the wrong edges. Face indices are cast to 16 bits, so a mesh may hold at
// most 65536 vertices while it is being built.
constexpr double PI = 3.14159265358979323846;
}

// A zero vector comes back as zero instead of dividing by zero.
vec3d v_norm(vec3d a)
{
    double l = std::sqrt(v_dot(a, a));
    return l > 0 ? v_mul(a, 1.0 / l) : vec3d{0, 0, 0};
}

// The shared diagonal is edge ca of the first triangle and ab of the second, hence the 0 in those
// two places. Corner a comes first in both triangles, which mesh_torus_knot relies on.
void mesh_add_quad(mesh& m, int a, int b, int c, int d, uint8_t material)
{
    m.faces.push_back({(uint16_t)a, (uint16_t)b, (uint16_t)c, 1, 1, 0, material});
    m.faces.push_back({(uint16_t)a, (uint16_t)c, (uint16_t)d, 0, 1, 1, material});
}

void mesh_flip_winding(mesh& m)
{
    for (mesh_face& f : m.faces) {
        std::swap(f.b, f.c);
        // Edges ab, bc, ca become ac, cb, ba: the old ca is the new ab, bc stays, old ab is new ca.
        std::swap(f.ab, f.ca);
    }
}

// Compares each face's normal with the direction from centre to the face's midpoint and swaps b
// and c when they oppose. A degenerate face has a zero normal and stays as it is.
void mesh_orient_outward(mesh& m, vec3d centre)
{
    for (mesh_face& f : m.faces) {
        vec3d nrm = v_cross(v_sub(m.pos[f.b], m.pos[f.a]), v_sub(m.pos[f.c], m.pos[f.a]));
        vec3d mid = v_mul(v_add(m.pos[f.a], v_add(m.pos[f.b], m.pos[f.c])), 1.0 / 3.0);
        if (v_dot(nrm, v_sub(mid, centre)) < 0) {
            std::swap(f.b, f.c);
            std::swap(f.ab, f.ca);
        }
    }
}

void mesh_translate(mesh& m, vec3d d)
{
    for (vec3d& p : m.pos)
        p = v_add(p, d);
}

mesh mesh_icosphere(int levels)
{
    // The golden ratio: with it, the twelve points below are the corners of a regular icosahedron,
    // which the loop then scales to radius 1.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<vec3d> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (vec3d& v : p)
        v = v_norm(v);
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int l = 0; l < levels; ++l) {
        // Starts empty at each level, because an edge split at one level does not occur again at
        // the next.
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int b) {
            // Ordering the pair lets the two triangles that share an edge, and walk it in opposite
            // directions, find the same midpoint vertex instead of making two.
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            // Normalising pushes the midpoint of the flat edge out to the unit sphere.
            p.push_back(v_norm(v_mul(v_add(p[a], p[b]), 0.5)));
            int id = (int)p.size() - 1;
            mid[key] = id;
            return id;
        };
        std::vector<std::array<int, 3>> next;
        for (auto& tri : f) {
            int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), c = midpoint(tri[2], tri[0]);
            // Three corner triangles and a middle one replace each triangle, so level 1 has 80
            // faces and 42 vertices. Level 6, with 40962 vertices, is the last that fits 16-bit
            // indices.
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            next.push_back({a, b, c});
        }
        f = std::move(next);
    }
    mesh m;
    m.pos = p;
    m.u.assign(p.size(), 0.0);
    m.v.assign(p.size(), 0.0);
    for (auto& tri : f)
        m.faces.push_back({(uint16_t)tri[0], (uint16_t)tri[1], (uint16_t)tri[2], 1, 1, 1, 0});
    mesh_orient_outward(m, {0, 0, 0});
    return m;
}

mesh mesh_uv_sphere(int rings, int segments, double u_repeat, double v_repeat)
{
    mesh m;
    for (int r = 0; r <= rings; ++r) {
        double th = PI * r / rings; // 0 at +z pole
        for (int s = 0; s <= segments; ++s) {
            double ph = 2 * PI * s / segments;
            m.pos.push_back({std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)});
            m.u.push_back(u_repeat * s / segments);
            m.v.push_back(v_repeat * r / rings);
        }
    }
    int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 4 segments a row has 5 vertices, so r = 1, s = 2 gives a = 7, b = 8, c = 13, d
            // = 12. At the poles a whole row falls on one point, so one triangle per segment is
            // enough there; its hidden edge coincides with the neighbour's drawn one.
            int a = r * row + s, b = a + 1, c = a + row + 1, d = a + row;
            // Counter-clockwise seen from outside (normal points away from the centre).
            if (r == 0)
                m.faces.push_back({(uint16_t)a, (uint16_t)d, (uint16_t)c, 1, 1, 0, 0});
            else if (r == rings - 1)
                m.faces.push_back({(uint16_t)a, (uint16_t)d, (uint16_t)b, 1, 0, 1, 0});
            else
                mesh_add_quad(m, a, d, c, b);
        }
    return m;
}

mesh mesh_grid_cube(double s, int n)
{
    mesh m;
    // Each face: origin corner, two edge directions; u along the first, v along the second.
    struct side {
        vec3d o, du, dv;
    };
    const side sides[6] = {
        {{-1, -1, 1}, {2, 0, 0}, {0, 2, 0}},   // +z
        {{1, -1, -1}, {-2, 0, 0}, {0, 2, 0}},  // -z
        {{1, -1, 1}, {0, 0, -2}, {0, 2, 0}},   // +x
        {{-1, -1, -1}, {0, 0, 2}, {0, 2, 0}},  // -x
        {{-1, 1, 1}, {2, 0, 0}, {0, 0, -2}},   // +y
        {{-1, -1, -1}, {2, 0, 0}, {0, 0, 2}},  // -y
    };
    for (const side& sd : sides) {
        int base = (int)m.pos.size();
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // The corners in the table span -1 to 1 and the edge vectors have length 2, so i =
                // n reaches the opposite edge; s is applied afterwards.
                vec3d p = v_add(sd.o, v_add(v_mul(sd.du, (double)i / n), v_mul(sd.dv, (double)j / n)));
                m.pos.push_back(v_mul(p, s));
                m.u.push_back((double)i / n);
                m.v.push_back((double)j / n);
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Each row holds n + 1 vertices: for n = 2 the first quad of a side is base, base
                // + 1, base + 4, base + 3.
                int a = base + j * (n + 1) + i;
                mesh_add_quad(m, a, a + 1, a + n + 2, a + n + 1);
            }
    }
    // Make every face wind counter-clockwise seen from outside.
    for (size_t k = 0; k < m.faces.size(); ++k) {
        mesh_face& f = m.faces[k];
        // The cube is centred on the origin, so a face's midpoint doubles as its outward
        // direction. For positive s the table already winds outward and nothing is swapped.
        vec3d nrm = v_cross(v_sub(m.pos[f.b], m.pos[f.a]), v_sub(m.pos[f.c], m.pos[f.a]));
        vec3d ctr = v_mul(v_add(m.pos[f.a], v_add(m.pos[f.b], m.pos[f.c])), 1.0 / 3.0);
        if (v_dot(nrm, ctr) < 0) {
            std::swap(f.b, f.c);
            std::swap(f.ab, f.ca);
        }
    }
    // Merge the vertices that the six grids share along the cube's edges.
    std::vector<int> remap(m.pos.size());
    std::vector<vec3d> kept;
    std::vector<double> ku, kv;
    std::map<std::tuple<long, long, long>, int> seen;
    for (size_t i = 0; i < m.pos.size(); ++i) {
        // Rounding to thousandths makes copies that differ by floating-point noise compare equal.
        // The grid step 2 * s / n must stay well above 0.001, or separate vertices would merge.
        auto key = std::make_tuple(std::lround(m.pos[i].x * 1000), std::lround(m.pos[i].y * 1000),
                                   std::lround(m.pos[i].z * 1000));
        auto it = seen.find(key);
        if (it == seen.end()) {
            seen[key] = (int)kept.size();
            remap[i] = (int)kept.size();
            // The first copy wins, including its u and v, so vertices on an edge of the +z side
            // keep that side's coordinates.
            kept.push_back(m.pos[i]);
            ku.push_back(m.u[i]);
            kv.push_back(m.v[i]);
        } else {
            remap[i] = it->second;
        }
    }
    // Faces still hold the numbers from before merging, so they must be renumbered before the
    // shorter arrays replace the old ones.
    for (mesh_face& f : m.faces) {
        f.a = (uint16_t)remap[f.a];
        f.b = (uint16_t)remap[f.b];
        f.c = (uint16_t)remap[f.c];
    }
    m.pos = kept;
    m.u = ku;
    m.v = kv;
    return m;
}

mesh mesh_torus(double R, double r, int segments, int sides)
{
    mesh m;
    for (int i = 0; i < segments; ++i) {
        double a = 2 * PI * i / segments;
        for (int j = 0; j < sides; ++j) {
            double b = 2 * PI * j / sides;
            double w = R + r * std::cos(b);
            m.pos.push_back({w * std::cos(a), w * std::sin(a), r * std::sin(b)});
            m.u.push_back((double)i / segments);
            m.v.push_back((double)j / sides);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            // The modulo joins the last segment and side back to the first, with no duplicated
            // seam vertices. This corner order winds outward as long as R is larger than r.
            int i1 = (i + 1) % segments, j1 = (j + 1) % sides;
            mesh_add_quad(m, i * sides + j, i1 * sides + j, i1 * sides + j1, i * sides + j1);
        }
    return m;
}

mesh mesh_torus_knot(int p, int q, double scale, double tube, int segments, int sides)
{
    mesh m;
    auto curve = [&](double t) {
        double r = 2.0 + std::cos(q * t);
        return vec3d{scale * r * std::cos(p * t), scale * r * std::sin(p * t), scale * std::sin(q * t)};
    };
    for (int i = 0; i < segments; ++i) {
        double t = 2 * PI * i / segments;
        vec3d c = curve(t);
        // The tangent comes from a central difference over a small step of t.
        vec3d tan = v_norm(v_sub(curve(t + 0.001), curve(t - 0.001)));
        // The ring's frame depends on t alone and carries nothing over from the previous ring, so
        // with whole p and q the last ring meets the first without a twist. It needs a tangent
        // that is not parallel to c, otherwise the normal is zero and the ring collapses.
        vec3d nrm = v_norm(v_cross(tan, v_norm(c)));
        vec3d bin = v_cross(tan, nrm);
        for (int j = 0; j < sides; ++j) {
            double b = 2 * PI * j / sides;
            vec3d off = v_add(v_mul(nrm, std::cos(b) * tube), v_mul(bin, std::sin(b) * tube));
            m.pos.push_back(v_add(c, off));
            m.u.push_back((double)i / segments);
            m.v.push_back((double)j / sides);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            int i1 = (i + 1) % segments, j1 = (j + 1) % sides;
            mesh_add_quad(m, i * sides + j, i1 * sides + j, i1 * sides + j1, i * sides + j1);
        }
    // Wind counter-clockwise seen from outside the tube.
    for (mesh_face& f : m.faces) {
        // Vertices are stored ring by ring, so dividing gives the ring: with 8 sides, vertex 29 is
        // in ring 3. The offset from that ring's centre to the vertex is the outward direction.
        int seg = f.a / sides;
        vec3d c = curve(2 * PI * seg / segments);
        vec3d nrm = v_cross(v_sub(m.pos[f.b], m.pos[f.a]), v_sub(m.pos[f.c], m.pos[f.a]));
        if (v_dot(nrm, v_sub(m.pos[f.a], c)) < 0) {
            std::swap(f.b, f.c);
            std::swap(f.ab, f.ca);
        }
    }
    return m;
}

mesh mesh_checker_disc(double radius, int rings, int segments)
{
    mesh m;
    m.pos.push_back({0, 0, 0});
    m.u.push_back(0);
    m.v.push_back(0);
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            double a = 2 * PI * s / segments, d = radius * r / rings;
            m.pos.push_back({d * std::cos(a), d * std::sin(a), 0});
            // Leaving out radius keeps u and v between -1 and 1 with the centre at 0, whatever the
            // disc's size.
            m.u.push_back(std::cos(a) * r / rings);
            m.v.push_back(std::sin(a) * r / rings);
        }
    // Vertex 0 is the centre and ring r starts at 1 + (r - 1) * segments. With 8 segments, at(2,
    // 8) wraps to at(2, 0), which is 9.
    auto at = [&](int r, int s) { return r == 0 ? 0 : 1 + (r - 1) * segments + (s % segments); };
    // The centre is a fan of triangles using the same parity rule as the rings outside it, with r
    // = 0. The checker closes without two equal neighbours only when segments is even.
    for (int s = 0; s < segments; ++s)
        m.faces.push_back({0, (uint16_t)at(1, s), (uint16_t)at(1, s + 1), 1, 1, 1, (uint8_t)(s & 1)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            mesh_add_quad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1),
                          (uint8_t)((r + s) & 1));
    return m;
}
