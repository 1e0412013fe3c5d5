// The metaball isosurface: the surface it builds (closed, at the right radius,
// one piece per separate blob, wound outwards), the bounds it keeps (mesh room,
// grid sizes, positions off the grid, thresholds it does not support), the motion
// of the spheres, and drawing the mesh through a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/isosurface.h"
#include "mesh_surface.h"
#include "log/log.h"
#include "math/crand.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

namespace {

// init_balls prints every target; the tests keep that off their output.
std::unique_ptr<isosurface> make_iso(int balls, float threshold, int grid)
{
    testing::internal::CaptureStdout();
    auto iso = std::make_unique<isosurface>(balls, threshold);
    testing::internal::GetCapturedStdout();
    if (grid > 0)
        iso->set_gridsize(grid);
    return iso;
}

void place(isosurface& iso, int s, float x, float y, float z)
{
    iso.spheres[s].position.set(x, y, z);
}

vector3d face_normal(const scene_mesh& m, const scene_face& f)
{
    const vector3d &a = m.vertices[f.a], &b = m.vertices[f.b], &c = m.vertices[f.c];
    vector3d u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

TEST(isosurface, construction_makes_the_spheres_and_an_empty_mesh)
{
    testing::internal::CaptureStdout();
    isosurface iso(3, 4.0f);
    std::string out = testing::internal::GetCapturedStdout();
    // One target line per sphere.
    size_t lines = 0;
    for (size_t p = out.find("vector3d::debug("); p != std::string::npos; p = out.find("vector3d::debug(", p + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(iso.get_spheres(), 3);
    ASSERT_NE(iso.mesh, nullptr);
    EXPECT_EQ(iso.mesh->vertex_count, 0);
    EXPECT_EQ(iso.mesh->face_count, 0);
    EXPECT_EQ(iso.mesh->vertex_capacity, ISO_MESH_VERTICES);
    EXPECT_EQ(iso.mesh->face_capacity, ISO_MESH_FACES);
    for (int s = 0; s < 3; ++s) {
        const sphere& b = iso.spheres[s];
        EXPECT_EQ(b.threshold, 4.0f);
        EXPECT_EQ(b.strength, 1.0f);
        EXPECT_EQ(b.position.length(), 0.0f);
        EXPECT_EQ(b.velocity.length(), 0.0f);
        for (float c : {b.target.x, b.target.y, b.target.z}) {
            EXPECT_GE(c, -0.5f);
            EXPECT_LE(c, 0.5f);
        }
        EXPECT_GE(b.timer, 0.0f);
        EXPECT_LE(b.timer, 1.0f);
    }
}

TEST(isosurface, operations_log_their_signatures_at_trace_level)
{
    const log_switches before = log_state;
    log_state = {true, LOG_TRACE, false, true, nullptr};
    testing::internal::CaptureStdout();
    {
        isosurface iso(2, 4.0f);
        iso.set_gridsize(8);
        iso.get_spheres();
        iso.update(0.1f);
        iso.polygonize();
        iso.set_name("x");
    }
    {
        isosurface empty;
    }
    std::string out = testing::internal::GetCapturedStdout();
    log_state = before;
    // Drop the target prints between the log lines.
    std::string lines;
    for (size_t a = 0, b; a < out.size(); a = b + 1) {
        b = out.find('\n', a);
        std::string line = out.substr(a, b - a);
        if (line.rfind("[-] ", 0) == 0)
            lines += line.substr(4) + "\n";
    }
    EXPECT_EQ(lines, "isosurface::isosurface(balls)\n"
                     "void isosurface::init_balls(balls)\n"
                     "void isosurface::sphere_init(ptr_sphere)\n"
                     "void isosurface::sphere_init(ptr_sphere)\n"
                     "void isosurface::set_gridsize(size)\n"
                     "int isosurface::get_spheres()\n"
                     "isosurface::~isosurface()\n"
                     "isosurface::isosurface()\n"
                     "isosurface::~isosurface()\n");
}

TEST(isosurface, set_gridsize_builds_the_grid_and_face_crossings)
{
    auto iso = make_iso(1, 4.0f, 20);
    EXPECT_EQ(iso->n, 20);
    EXPECT_FLOAT_EQ(iso->cell, 0.1f);
    EXPECT_EQ(iso->corner_plane, 21 * 21);
    EXPECT_EQ(iso->cube_plane, 20 * 20);
    EXPECT_EQ(iso->queue_length, 0);
    EXPECT_EQ(face_crossings[0], 0);
    EXPECT_EQ(face_crossings[255], 0);
    // Corner 0 alone touches the -x, -y and -z faces.
    EXPECT_EQ(face_crossings[1], ISO_CROSS_NX | ISO_CROSS_NY | ISO_CROSS_NZ);
    // The +x face wholly inside: the four faces round it are crossed.
    EXPECT_EQ(face_crossings[0x66], ISO_CROSS_PY | ISO_CROSS_NY | ISO_CROSS_PZ | ISO_CROSS_NZ);
}

TEST(isosurface, refused_grid_sizes_keep_the_grid)
{
    auto iso = make_iso(1, 4.0f, 10);
    for (int bad : {0, -3, ISO_MAX_GRID + 1}) {
        iso->set_gridsize(bad);
        EXPECT_EQ(iso->n, 10) << bad;
        EXPECT_FLOAT_EQ(iso->cell, 0.2f) << bad;
    }
    place(*iso, 0, 0, 0, 0);
    iso->polygonize();
    EXPECT_GT(iso->mesh->face_count, 0);
}

TEST(isosurface, one_sphere_gives_a_closed_surface_at_its_radius)
{
    // 1 / d^2 = 4 at d = 0.5: 50 mesh units. Linear interpolation of 1/d^2 along an
    // edge misses the true crossing by far less than half a cell (2.5 units here).
    auto iso = make_iso(1, 4.0f, 40);
    place(*iso, 0, 0, 0, 0);
    iso->polygonize();
    const scene_mesh& m = *iso->mesh;
    ASSERT_GT(m.face_count, 100);
    EXPECT_EQ(iso->mesh_full, 0);
    for (int i = 0; i < m.vertex_count; ++i) {
        const vector3d& p = m.vertices[i];
        EXPECT_NEAR(p.length(), 50.0f, 2.5f) << i;
        // Normals point away from the centre.
        EXPECT_NEAR(m.normals[i].length(), 1.0f, 1e-5f);
        EXPECT_GT((p.x * m.normals[i].x + p.y * m.normals[i].y + p.z * m.normals[i].z) / p.length(), 0.999f);
        EXPECT_FLOAT_EQ(m.uv[2 * i], (p.x + 1) * 0.5f);
        EXPECT_FLOAT_EQ(m.uv[2 * i + 1], (p.y + 1) * 0.5f);
    }
    mesh_surface s(m);
    EXPECT_TRUE(s.closed());
    EXPECT_EQ(s.components(), 1);
    // A sphere: V - E + F = 2 over the welded surface.
    EXPECT_EQ(s.euler(), 2);
    // Wound outwards.
    for (int f = 0; f < m.face_count; ++f) {
        const scene_face& face = m.faces[f];
        vector3d n = face_normal(m, face);
        const vector3d& a = m.vertices[face.a];
        EXPECT_GT(n.x * a.x + n.y * a.y + n.z * a.z, 0.0f) << f;
        EXPECT_EQ(face.material, nullptr);
    }
}

TEST(isosurface, far_apart_spheres_give_two_surfaces_and_merged_ones_one)
{
    auto iso = make_iso(2, 16.0f, 40); // radius 0.25 each
    place(*iso, 0, -0.5f, 0.1f, 0);
    place(*iso, 1, 0.5f, 0, -0.1f);
    iso->polygonize();
    mesh_surface apart(*iso->mesh);
    EXPECT_TRUE(apart.closed());
    EXPECT_EQ(apart.components(), 2);
    EXPECT_EQ(apart.euler(), 4);

    // Close together the blobs merge: the first walk covers the whole surface, the
    // second one crosses inside cubes into done ones and adds nothing (a second
    // copy would use edges twice over).
    place(*iso, 0, -0.08f, 0, 0);
    place(*iso, 1, 0.08f, 0, 0);
    iso->polygonize();
    mesh_surface merged(*iso->mesh);
    EXPECT_TRUE(merged.closed());
    EXPECT_EQ(merged.components(), 1);
    EXPECT_EQ(merged.euler(), 2);
    const int both = iso->mesh->face_count;
    // The first walk alone (the second one's level above its centre: it finds nothing).
    iso->spheres[1].threshold = 1e30f;
    iso->polygonize();
    EXPECT_EQ(iso->mesh->face_count, both);
}

TEST(isosurface, seeded_random_blobs_close)
{
    // Seeded layouts that merge and split in many ways: each surface the walks
    // find is closed and wound one way. (The published table does not always cut
    // a face with inside corners on a diagonal the same way from both of its
    // cubes, so some layouts leave a small hole; these do not.)
    // A generator of the test's own: building an isosurface reseeds the C
    // library's one from the clock.
    std::minstd_rand random(99);
    auto uniform = [&random](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() % 10000) / 9999.0f;
    };
    for (int layout = 0; layout < 40; ++layout) {
        const int balls = 2 + layout % 4;
        auto iso = make_iso(balls, 4.0f, 20 + layout % 7);
        const float t = uniform(10.0f, 40.0f);
        for (int b = 0; b < balls; ++b) {
            place(*iso, b, uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f));
            iso->spheres[b].threshold = t;
        }
        iso->polygonize();
        ASSERT_EQ(iso->mesh_full, 0) << "layout " << layout;
        mesh_surface m(*iso->mesh);
        EXPECT_TRUE(m.closed()) << "layout " << layout;
        EXPECT_EQ(m.euler() % 2, 0) << "layout " << layout;
    }
}

TEST(isosurface, coincident_spheres_and_centres_on_corners_stay_finite)
{
    auto iso = make_iso(3, 4.0f, 20);
    place(*iso, 0, 0, 0, 0); // exactly on a grid corner: d^2 = 0 there
    place(*iso, 1, 0, 0, 0);
    place(*iso, 2, 0, 0, 0);
    iso->polygonize();
    const scene_mesh& m = *iso->mesh;
    ASSERT_GT(m.face_count, 0);
    for (int i = 0; i < m.vertex_count; ++i) {
        EXPECT_TRUE(finite(m.vertices[i])) << i;
        EXPECT_TRUE(finite(m.normals[i])) << i;
        EXPECT_NEAR(m.vertices[i].length(), 50.0f * std::sqrt(3.0f), 6.0f); // 3 / d^2 = 4
    }
    EXPECT_TRUE(mesh_surface(m).closed());
    EXPECT_FLOAT_EQ(iso->field(0, 0, 0), 3.0f / ISO_MIN_DIST2);
}

TEST(isosurface, threshold_above_the_centre_gives_an_empty_mesh)
{
    auto iso = make_iso(1, 1e9f, 20);
    place(*iso, 0, 0, 0, 0);
    iso->polygonize();
    EXPECT_EQ(iso->mesh->vertex_count, 0);
    EXPECT_EQ(iso->mesh->face_count, 0);
}

TEST(isosurface, corner_values_on_the_outer_layer_are_zero)
{
    auto iso = make_iso(1, 4.0f, 10);
    place(*iso, 0, 0.8f, -0.8f, 0.8f); // close to the border
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            EXPECT_EQ(iso->corner_value(0, a, b), 0.0f);
            EXPECT_EQ(iso->corner_value(10, a, b), 0.0f);
            EXPECT_EQ(iso->corner_value(a, 0, b), 0.0f);
            EXPECT_EQ(iso->corner_value(a, 10, b), 0.0f);
            EXPECT_EQ(iso->corner_value(a, b, 0), 0.0f);
            EXPECT_EQ(iso->corner_value(a, b, 10), 0.0f);
        }
    EXPECT_FLOAT_EQ(iso->corner_value(9, 1, 9), iso->field(0.8f, -0.8f, 0.8f));
    // Off the grid: nothing to read.
    EXPECT_EQ(iso->corner_value(-1, 3, 3), 0.0f);
    EXPECT_EQ(iso->corner_value(3, 11, 3), 0.0f);
    EXPECT_EQ(iso->polygonize_cube(10, 0, 0, 4.0f), -1);
    EXPECT_EQ(iso->polygonize_cube(0, -1, 0, 4.0f), -1);
    EXPECT_EQ(iso->mesh_full, 0);
}

TEST(isosurface, a_surface_too_big_for_the_mesh_keeps_whole_cubes_within_its_room)
{
    // Many spheres with a low threshold on a fine grid need far more than the mesh holds.
    auto iso = make_iso(12, 1.0f, 120);
    for (int s = 0; s < 12; ++s)
        place(*iso, s, -0.6f + 0.1f * s, 0.05f * (s % 3), -0.05f * (s % 4));
    iso->polygonize();
    const scene_mesh& m = *iso->mesh;
    EXPECT_EQ(iso->mesh_full, 1);
    EXPECT_LE(m.vertex_count, ISO_MESH_VERTICES);
    EXPECT_LE(m.face_count, ISO_MESH_FACES);
    // It filled up to the last whole cube (up to 12 vertices and 5 faces).
    EXPECT_TRUE(m.vertex_count > ISO_MESH_VERTICES - 12 || m.face_count > ISO_MESH_FACES - 5);
    for (int f = 0; f < m.face_count; ++f) {
        ASSERT_LT(m.faces[f].a, m.vertex_count);
        ASSERT_LT(m.faces[f].b, m.vertex_count);
        ASSERT_LT(m.faces[f].c, m.vertex_count);
    }
    EXPECT_EQ(iso->queue_capacity, 120 * 120 * 120);

    // When the surface fits again the flag clears.
    iso->spheres[0].threshold = 4.0f;
    iso->sphere_count = 1;
    iso->set_gridsize(40);
    iso->polygonize();
    EXPECT_EQ(iso->mesh_full, 0);
    EXPECT_TRUE(mesh_surface(*iso->mesh).closed());
}

TEST(isosurface, smaller_room_is_respected_to_the_element)
{
    // A mesh whose arrays are larger than the room it declares: nothing past the
    // declared room is written.
    auto iso = make_iso(1, 4.0f, 40);
    place(*iso, 0, 0, 0, 0);
    scene_mesh& m = *iso->mesh;
    m.alloc_vertices(400);
    m.alloc_faces(400);
    for (int i = 0; i < 400; ++i)
        m.vertices[i].set(-7, -7, -7);
    for (int i = 0; i < 400; ++i)
        m.faces[i].a = 777;
    for (auto [vroom, froom] : {std::pair{200, 400}, std::pair{400, 150}}) {
        m.vertex_capacity = vroom;
        m.face_capacity = froom;
        iso->polygonize();
        EXPECT_EQ(iso->mesh_full, 1);
        EXPECT_LE(m.vertex_count, vroom);
        EXPECT_LE(m.face_count, froom);
        for (int i = vroom; i < 400; ++i)
            ASSERT_EQ(m.vertices[i].x, -7.0f) << i;
        for (int i = froom; i < 400; ++i)
            ASSERT_EQ(m.faces[i].a, 777) << i;
    }
}

TEST(isosurface, unsupported_thresholds_and_centres_off_the_grid_stay_in_bounds)
{
    auto iso = make_iso(2, 0.0f, 16);
    for (float t : {0.0f, -1.0f}) {
        iso->spheres[0].threshold = t;
        iso->spheres[1].threshold = t;
        place(*iso, 0, 0, 0, 0);
        place(*iso, 1, 0.3f, 0, 0);
        iso->polygonize();
        EXPECT_LE(iso->mesh->face_count, ISO_MESH_FACES);
    }
    iso->spheres[0].threshold = 4.0f;
    iso->spheres[1].threshold = 4.0f;
    place(*iso, 0, 5.0f, -9.0f, 1e30f);
    place(*iso, 1, NAN, NAN, NAN);
    iso->polygonize();
    EXPECT_LE(iso->mesh->face_count, ISO_MESH_FACES);
}

TEST(isosurface, default_object_is_inert)
{
    testing::internal::CaptureStdout();
    {
        isosurface iso;
        EXPECT_EQ(iso.get_spheres(), 0);
        iso.update(0.1f);
        iso.polygonize();
        iso.set_name("x");
        EXPECT_EQ(iso.corner_value(0, 0, 0), 0.0f);
        EXPECT_EQ(iso.polygonize_cube(0, 0, 0, 1.0f), -1);
        iso.set_gridsize(8);
        EXPECT_EQ(iso.polygonize_cube(1, 1, 1, 1.0f), -1); // a grid but no mesh
        iso.polygonize(); // a grid but no mesh
        EXPECT_EQ(iso.init_balls(2, 4.0f), 1);
        EXPECT_EQ(iso.get_spheres(), 2);
        EXPECT_EQ(iso.init_balls(-1, 4.0f), 1);
        EXPECT_EQ(iso.get_spheres(), 0);
    }
    testing::internal::GetCapturedStdout();
}

TEST(isosurface, set_name_keeps_at_most_255_characters)
{
    auto iso = make_iso(1, 4.0f, 0);
    iso->set_name("blobs");
    EXPECT_STREQ(iso->mesh->name, "blobs");
    std::string longer(300, 'n');
    iso->set_name(longer.c_str());
    EXPECT_EQ(std::strlen(iso->mesh->name), 255u);
}

TEST(isosurface_motion, sphere_init_draws_target_c_b_a_then_the_timer)
{
    auto iso = make_iso(1, 4.0f, 0);
    std::srand(5);
    float r[4];
    for (float& v : r)
        v = static_cast<float>(std::rand() % 32768); // the C library's, equal to crand's
    crand_seed(5);
    sphere s;
    iso->sphere_init(&s);
    EXPECT_FLOAT_EQ(s.target.z, (r[0] * 6.103702e-05f - 1) * 0.5f);
    EXPECT_FLOAT_EQ(s.target.y, (r[1] * 6.103702e-05f - 1) * 0.5f);
    EXPECT_FLOAT_EQ(s.target.x, (r[2] * 6.103702e-05f - 1) * 0.5f);
    EXPECT_FLOAT_EQ(s.timer, r[3] * 3.051851e-05f);
    EXPECT_EQ(s.strength, 1.0f);
}

TEST(isosurface_motion, one_step_steers_and_caps_the_speed)
{
    auto iso = make_iso(1, 4.0f, 20);
    sphere& s = iso->spheres[0];
    s.position.set(0, 0, 0);
    s.velocity.set(0, 0, 0);
    s.target.set(0.3f, 0, 0.4f);
    s.timer = 1.0f;
    iso->update(0.5f);
    EXPECT_FLOAT_EQ(s.timer, 0.5f);
    EXPECT_EQ(s.position.length(), 0.0f); // moved by the old velocity
    EXPECT_FLOAT_EQ(s.velocity.x, 0.6f * 0.05f);
    EXPECT_FLOAT_EQ(s.velocity.z, 0.8f * 0.05f);

    s.velocity.set(3, 0, 4);
    s.position.set(0, 0, 0);
    iso->update(0.01f);
    EXPECT_NEAR(s.velocity.length(), 0.2f, 1e-6f);

    // A sphere exactly on its target keeps its (zero) velocity rather than dividing by 0.
    s.position.set(0.1f, 0.1f, 0.1f);
    s.target = s.position;
    s.velocity.set(0, 0, 0);
    iso->update(0.0f);
    EXPECT_TRUE(finite(s.velocity));
    EXPECT_EQ(s.velocity.length(), 0.0f);
}

TEST(isosurface_motion, the_grid_border_stops_a_sphere)
{
    auto iso = make_iso(1, 4.0f, 20); // cell 0.1: positions held to [-0.9, 0.9]
    sphere& s = iso->spheres[0];
    s.position.set(0.99f, -0.95f, 0);
    s.velocity.set(0.1f, -0.1f, 0.05f);
    s.target.set(0.5f, 0, 0);
    s.timer = 1.0f;
    iso->update(0.0f);
    EXPECT_FLOAT_EQ(s.position.x, 0.9f);
    EXPECT_EQ(s.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(s.position.y, -0.9f);
    EXPECT_EQ(s.velocity.y, 0.0f);
    EXPECT_EQ(s.velocity.z, 0.05f);
}

TEST(isosurface_motion, a_timer_run_out_draws_a_new_target)
{
    auto iso = make_iso(1, 4.0f, 20);
    sphere& s = iso->spheres[0];
    s.timer = 0.05f;
    s.target.set(9, 9, 9);
    iso->update(0.1f);
    EXPECT_GE(s.timer, 0.0f);
    EXPECT_LE(s.timer, 1.0f);
    EXPECT_LE(std::fabs(s.target.x), 0.5f);
}

TEST(isosurface_motion, the_animation_at_given_times_is_the_same_every_run)
{
    // From the same seed the spheres start alike, and the same steps give the same
    // positions and the same meshes, bit for bit.
    auto run = [](int frames) {
        auto iso = make_iso(4, 6.0f, 24);
        crand_seed(1234);
        for (int s = 0; s < 4; ++s)
            iso->sphere_init(&iso->spheres[s]);
        for (int f = 0; f < frames; ++f)
            iso->update(1.0f / 50.0f);
        iso->polygonize();
        std::vector<float> out;
        for (int s = 0; s < 4; ++s)
            for (float c : {iso->spheres[s].position.x, iso->spheres[s].position.y, iso->spheres[s].position.z})
                out.push_back(c);
        out.push_back(static_cast<float>(iso->mesh->face_count));
        for (int i = 0; i < iso->mesh->vertex_count; ++i)
            out.push_back(iso->mesh->vertices[i].x + iso->mesh->vertices[i].y * 3 + iso->mesh->vertices[i].z * 7);
        return out;
    };
    for (int frames : {1, 50, 400}) {
        std::vector<float> a = run(frames), b = run(frames);
        EXPECT_EQ(a, b) << frames;
    }
    EXPECT_NE(run(50), run(400));
}

TEST(isosurface_draw, the_mesh_draws_through_a_scene)
{
    constexpr int W = 128, H = 72;
    render_init(W, H);
    render_init_modes();
    vector3d tl(1, 0.01f, 0), tr(W - 0.01f, 0.01f, 0), br(W - 0.01f, H - 0.01f, 0), bl(1, H - 0.01f, 0);
    render_set_screen_clip(&tl, &tr, &br, &bl);
    vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
    render_set_depth_clip(&near_p, &far_p);
    zbuffer_clear();

    auto iso = make_iso(2, 4.0f, 24);
    place(*iso, 0, -0.2f, 0, 0);
    place(*iso, 1, 0.25f, 0.1f, 0);
    iso->set_name("blobs");
    iso->polygonize();
    ASSERT_GT(iso->mesh->face_count, 0);
    iso->mesh->set_render_mode(RENDER_GOURAUD | RENDER_VERTEX_COLOR | RENDER_ZBUFFER);

    vescene s;
    s.set_width(W);
    s.set_height(H);
    s.set_ambient(0.2f, 0.2f, 0.2f);
    s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);
    s.camera_head->eye.set(0, 0, 400);
    s.camera_head->fov = 60;
    ASSERT_TRUE(s.set_camera(0));
    s.add_light("l", 0, 0, 0);
    s.light_tail->anim_position.set(0, 0, 100);
    for (float& c : s.light_tail->anim_color)
        c = 1.0f;
    // The scene takes the mesh over and draws it like a loaded one.
    ASSERT_TRUE(iso->add_to_scene(&s));
    EXPECT_EQ(s.mesh_count, 1);
    EXPECT_EQ(s.mesh_head, iso->mesh);
    std::vector<uint32_t> frame(W * H, 0);
    s.render(frame.data());

    int drawn = 0;
    for (uint32_t p : frame)
        drawn += p != 0;
    EXPECT_GT(drawn, W * H / 20);
    EXPECT_EQ(frame[0], 0u); // the corner stays background
    // Facing the camera and the light the middle of the front is lit to full.
    uint32_t c = frame[H / 2 * W + W / 2 - 4];
    EXPECT_GT(c & 0xFF, 200u);
}

TEST(isosurface_draw, the_scene_owns_the_mesh_it_draws_whichever_goes_first)
{
    // Both are built, the mesh handed over and drawn-to, then both destroyed in
    // either order: the mesh is deleted exactly once (AddressSanitizer would see
    // a second delete or a later use).
    render_init_modes();
    for (bool scene_first : {true, false}) {
        auto iso = make_iso(1, 4.0f, 16);
        place(*iso, 0, 0.05f, 0, 0);
        auto s = std::make_unique<vescene>();
        s->add_mesh("loaded");
        ASSERT_TRUE(iso->add_to_scene(s.get()));
        EXPECT_EQ(s->mesh_count, 2);
        EXPECT_EQ(s->mesh_tail, iso->mesh);
        EXPECT_EQ(iso->owns_mesh, 0);
        EXPECT_FALSE(iso->add_to_scene(s.get())); // handed over once only
        EXPECT_EQ(s->mesh_count, 2);
        iso->polygonize(); // rebuilt in place, inside the scene
        EXPECT_GT(s->mesh_tail->face_count, 0);
        if (scene_first) {
            s.reset();
            iso.reset();
        } else {
            iso.reset();
            EXPECT_GT(s->mesh_tail->face_count, 0); // still the scene's to draw
            s.reset();
        }
    }
}
