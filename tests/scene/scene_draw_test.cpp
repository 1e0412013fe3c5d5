// Scene drawing: normals, facing test, base colours and lights, clamping, the
// textured-mode check and the near-plane cut, drawn through the real renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

namespace {

constexpr int W = 512, H = 288;

void renderer_setup()
{
    static bool done = false;
    if (!done) {
        render_init(W, H);
        render_init_modes();
        vector3d tl(1, 0.01f, 0), tr(W - 0.01f, 0.01f, 0), br(W - 0.01f, H - 0.01f, 0), bl(1, H - 0.01f, 0);
        render_set_screen_clip(&tl, &tr, &br, &bl);
        vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
        render_set_depth_clip(&near_p, &far_p);
        done = true;
    }
    zbuffer_clear();
}

// One triangle at z = 0 seen by a camera at (0, 0, 10) with a 90 degree field of view.
// The corners run a, a + up, a + right: counter-clockwise on screen, so drawn.
struct one_face {
    vescene s;
    std::vector<uint32_t> frame = std::vector<uint32_t>(W * H, 0);

    explicit one_face(unsigned mode, bool front = true)
    {
        renderer_setup();
        s.set_width(W);
        s.set_height(H);
        s.set_render_mode(mode);
        s.add_mesh("tri");
        scene_mesh* m = s.mesh_tail;
        m->alloc_vertices(3);
        m->add_vertex(-2, -2, 0);
        m->add_vertex(-2, 4, 0);
        m->add_vertex(4, -2, 0);
        m->alloc_faces(1);
        if (front)
            m->add_face(0, 1, 2, 0);
        else
            m->add_face(0, 2, 1, 0);
        s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);
        s.camera_head->eye.set(0, 0, 10);
        s.camera_head->fov = 90;
        s.set_camera(0);
        testing::internal::CaptureStdout();
        s.calc_normals();
        testing::internal::GetCapturedStdout();
    }

    void light(float x, float y, float z, float r, float g, float b)
    {
        s.add_light("l", 0, 0, 0);
        s.light_tail->anim_position.set(x, y, z);
        s.light_tail->anim_color[0] = r;
        s.light_tail->anim_color[1] = g;
        s.light_tail->anim_color[2] = b;
    }

    uint32_t centre()
    {
        s.render(frame.data());
        return frame[H / 2 * W + W / 2];
    }

    int drawn() const
    {
        int n = 0;
        for (uint32_t p : frame)
            n += p != 0;
        return n;
    }
};

} // namespace

TEST(calc_normals, face_and_vertex_normals_and_the_progress_line)
{
    vescene s;
    s.add_mesh("quad");
    scene_mesh* m = s.mesh_tail;
    m->alloc_vertices(5);
    m->add_vertex(0, 0, 0);
    m->add_vertex(0, 1, 0);
    m->add_vertex(1, 0, 0);
    m->add_vertex(0, 0, 1);
    m->add_vertex(9, 9, 9); // used by no face
    m->alloc_faces(3);
    m->add_face(0, 1, 2, 0); // normal (0, 0, -1)
    m->add_face(0, 3, 1, 0); // normal (-1, 0, 0)
    m->add_face(0, 0, 1, 0); // two equal corners: (0, 0, 0)
    testing::internal::CaptureStdout();
    s.calc_normals();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Calculating normals for quad [3 faces 5 vertices]...\n");
    EXPECT_FLOAT_EQ(m->faces[0].normal.z, -1);
    EXPECT_FLOAT_EQ(m->faces[1].normal.x, -1);
    EXPECT_FLOAT_EQ(m->faces[2].normal.length(), 0);
    // Vertex 0 is used three times: the mean, not renormalised.
    EXPECT_FLOAT_EQ(m->normals[0].x, -1.0f / 3);
    EXPECT_FLOAT_EQ(m->normals[0].z, -1.0f / 3);
    EXPECT_FLOAT_EQ(m->normals[2].z, -1);
    EXPECT_FLOAT_EQ(m->normals[4].length(), 0);
}

TEST(draw_mesh, lighting_sums_clamp_at_255)
{
    one_face f(0x24);
    f.s.set_ambient(0.2f, 0.2f, 0.2f);
    f.light(0, 0, -5, 1, 1, 1); // straight along the face normal: 51 + 255 = 306
    EXPECT_EQ(f.centre(), 0xFFFFFFu);
}

TEST(draw_mesh, base_colours)
{
    struct row {
        const char* what;
        bool use_materials, use_lights, material;
        uint32_t want;
    } rows[] = {
        {"ambient alone", true, false, false, 0x336699},        // (0.2, 0.4, 0.6) x 255
        {"material ambient x scene ambient", true, false, true, 0x14285A},
        {"materials off", false, false, true, 0x336699},
        {"light from behind lights alike", true, true, false, 0x3366FF}, // + 0.5 x 255 per lit channel
    };
    for (const row& r : rows) {
        one_face f(0x24);
        f.s.set_ambient(0.2f, 0.4f, 0.6f);
        f.s.use_materials = r.use_materials;
        f.s.use_lights = r.use_lights;
        f.light(0, 0, 5, 0, 0, 0.5f);
        if (r.material) {
            f.s.add_material("m");
            f.s.material_tail->set_ambient(100, 100, 150);
            f.s.mesh_tail->faces[0].material = f.s.material_tail;
        }
        EXPECT_EQ(f.centre(), r.want) << r.what;
    }
}

TEST(draw_mesh, material_diffuse_under_a_light)
{
    one_face f(0x24);
    f.s.add_material("m");
    f.s.material_tail->set_ambient(100, 100, 100);
    f.s.material_tail->set_diffuse(200, 100, 0);
    f.s.material_tail->set_transparency(0);
    f.s.mesh_tail->material = f.s.material_tail; // faces that name none use the mesh's
    f.s.set_ambient(0.5f, 0.5f, 0.5f);
    f.light(0, 0, -1, 1, 0.5f, 1);
    EXPECT_EQ(f.centre(), static_cast<uint32_t>((250 << 16) | (100 << 8) | 50));
}

TEST(draw_mesh, faces_seen_from_behind_are_culled)
{
    one_face back(0x24, false);
    back.s.set_ambient(1, 1, 1);
    back.centre();
    EXPECT_EQ(back.drawn(), 0);
    one_face front(0x24, true);
    front.s.set_ambient(1, 1, 1);
    EXPECT_EQ(front.centre(), 0xFFFFFFu);
}

TEST(draw_mesh, per_vertex_lights_clamp_each_vertex)
{
    one_face f(0x428); // shaded, depth-tested
    f.s.set_ambient(0.2f, 0.2f, 0.2f);
    f.light(0, 0, -5, 1, 1, 1);
    EXPECT_EQ(f.centre(), 0xFFFFFFu);
    one_face dim(0x428);
    dim.s.set_ambient(0.2f, 0.2f, 0.2f);
    EXPECT_EQ(dim.centre(), 0x333333u);
}

TEST(draw_mesh, textured_mesh_without_materials_falls_back_to_flat_alpha)
{
    one_face f(0x10);
    EXPECT_EQ(f.s.mesh_tail->render_slot, 12);
    f.s.set_ambient(1, 1, 1);
    f.centre();
    EXPECT_EQ(f.s.mesh_tail->render_slot, render_find_mode(0x64));
    EXPECT_EQ(f.s.mesh_tail->render_mode, 0x10u);
    EXPECT_GT(f.drawn(), 0);
}

TEST(draw_mesh, triangle_crossing_the_near_plane_is_cut_and_drawn)
{
    one_face f(0x24);
    f.s.set_ambient(1, 1, 1);
    // Move one corner behind the camera (camera-space z > 0).
    f.s.mesh_tail->vertices[2].set(4, -2, 20);
    f.s.calc_normals();
    f.s.render(f.frame.data());
    EXPECT_GT(f.drawn(), 0);
    // Everything drawn lies in the viewport and the depth buffer holds only depths in front.
    for (int i = 0; i < W * H; ++i)
        if (f.frame[static_cast<size_t>(i)] != 0) {
            ASSERT_LE(render_ctx.zbuffer[i], 0) << i;
        }
}

TEST(draw_mesh, position_moves_the_mesh)
{
    one_face f(0x24);
    f.s.set_ambient(1, 1, 1);
    f.s.mesh_tail->position.set(100, 0, 0); // far off to the side
    EXPECT_EQ(f.centre(), 0u);
}

// A corner far beyond any scene (a file can hold 3e38) or not a number: the
// triangle is dropped by the renderer in every fill and outline mode, and the
// point modes draw at most a point per corner, without undefined behaviour on
// the way.
TEST(draw_mesh, huge_or_non_finite_corner_draws_nothing_in_any_mode)
{
    const float values[] = {3e38f, -3e38f, 1e36f, INFINITY, -INFINITY, NAN};
    const unsigned modes[] = {0x001, 0x101, 0x002, 0x102, 0x004, 0x024, 0x064, 0x408, 0x428, 0x468, 0x010, 0x090};
    for (unsigned mode : modes)
        for (float value : values)
            for (int axis = 0; axis < 3; ++axis) {
                one_face f(mode);
                f.s.set_ambient(1, 1, 1);
                vector3d& c = f.s.mesh_tail->vertices[1];
                (axis == 0 ? c.x : axis == 1 ? c.y : c.z) = value;
                f.s.render(f.frame.data());
                const int most = mode == 0x001 ? 3 : mode == 0x101 ? 12 : 0;
                EXPECT_LE(f.drawn(), most) << std::hex << mode << std::dec << ", axis " << axis << " = " << value;
            }
}
