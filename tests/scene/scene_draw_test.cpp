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

// A camera at (0, 0, 10) looking down -z with the given field of view, and
// the normals (their progress line kept off the test's output).
void finish_scene(vescene& s, float fov)
{
    s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);
    s.camera_head->eye.set(0, 0, 10);
    s.camera_head->fov = fov;
    s.set_camera(0);
    testing::internal::CaptureStdout();
    s.calc_normals();
    testing::internal::GetCapturedStdout();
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
        finish_scene(s, 90);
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

namespace {

// The drawing without any shortcut, to hold vescene::render to: every face that
// faces the camera is lit, cut at the near plane, projected and handed to its mode.
void plain_render(vescene& s, uint32_t* pixels)
{
    const scene_camera& cam = *s.active_camera;
    const float sx = cam.scale_x, sy = cam.scale_y;
    const float hw = static_cast<float>(render_ctx.half_width), hh = static_cast<float>(render_ctx.half_height);
    std::vector<vector3d> dirs;
    for (const scene_light* l = s.light_head; l != nullptr; l = l->next) {
        dirs.push_back(l->anim_position);
        dirs.back().normalize();
    }
    auto dot = [](const vector3d& a, const vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto channel = [](float c) { return !(c < 255.0f) ? 255 : c > 0.0f ? static_cast<int32_t>(c) : 0; };
    for (scene_mesh* m = s.mesh_head; m != nullptr; m = m->next) {
        if (m->face_count == 0)
            continue;
        if ((m->render_mode & RENDER_TEXTURE) && m->faces[0].material == nullptr && m->material == nullptr)
            m->render_slot = render_find_mode(0x64);
        std::vector<vector3d> v(static_cast<size_t>(m->vertex_count));
        for (int i = 0; i < m->vertex_count; ++i) {
            const vector3d& p = m->vertices[i];
            v[static_cast<size_t>(i)] =
                cam.view.transform(vector3d(p.x + m->position.x, p.y + m->position.y, p.z + m->position.z));
        }
        const bool per_vertex = (m->render_mode & RENDER_VERTEX_COLOR) != 0;
        render_polygon poly{};
        for (int i = 0; i < m->face_count; ++i) {
            const scene_face& face = m->faces[i];
            const unsigned short idx[3] = {face.a, face.b, face.c};
            if (idx[0] >= m->vertex_count || idx[1] >= m->vertex_count || idx[2] >= m->vertex_count)
                continue;
            vector3d facing[3];
            for (int k = 0; k < 3; ++k) {
                const vector3d& p = v[idx[k]];
                const float az = std::fabs(p.z);
                facing[k].set(p.x * sx / az + hw, p.y * sy / az + hh, p.z);
            }
            if (!vector3d_ccw(&facing[0], &facing[1], &facing[2]))
                continue;
            const scene_material* mat = face.material != nullptr ? face.material : m->material;
            const bool from_material = s.use_materials && mat != nullptr;
            float col[4][3]; // the face's, then each corner's
            for (int c = 0; c < 3; ++c)
                col[0][c] = from_material ? static_cast<float>(mat->ambient[c]) * s.ambient[c] : s.ambient[c] * 255.0f;
            poly.alpha = from_material ? mat->alpha : 256;
            for (int k = 0; k < 3; ++k) {
                poly.vertices[k].position = v[idx[k]];
                for (int c = 0; c < 3; ++c)
                    col[k + 1][c] = col[0][c];
                if (!(m->render_mode & RENDER_TEXTURE)) {
                    poly.vertices[k].u = poly.vertices[k].v = 10.0f;
                } else if (mat != nullptr && mat->has_map[MAP_TEXTURE]) {
                    const scene_map& map = mat->maps[MAP_TEXTURE];
                    poly_set_texture(&poly, map.pixels, map.width, map.height);
                    poly.vertices[k].u = static_cast<float>(map.width) * m->uv[2 * idx[k]];
                    poly.vertices[k].v = static_cast<float>(map.height) * m->uv[2 * idx[k] + 1];
                }
            }
            poly.count = 3;
            size_t light = 0;
            for (const scene_light* l = s.light_head; s.use_lights && l != nullptr; l = l->next, ++light)
                for (int k = per_vertex ? 1 : 0; k < (per_vertex ? 4 : 1); ++k) {
                    const float d = std::fabs(dot(dirs[light], per_vertex ? m->normals[idx[k - 1]] : face.normal));
                    if (d == 0.0f && !per_vertex)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        col[k][c] += from_material ? static_cast<float>(mat->diffuse[c]) * l->anim_color[c] * d
                                                   : d * l->anim_color[c] * 255.0f;
                }
            poly.r = channel(col[0][0]);
            poly.g = channel(col[0][1]);
            poly.b = channel(col[0][2]);
            for (int k = 0; k < 3; ++k) {
                float* c = col[k + 1];
                for (int j = 0; per_vertex && j < 3; ++j)
                    c[j] = c[j] > 255.0f ? 255.0f : c[j];
                poly.vertices[k].r = channel(c[0]);
                poly.vertices[k].g = channel(c[1]);
                poly.vertices[k].b = channel(c[2]);
            }
            poly_clip_near(&poly);
            for (int k = 0; k < poly.count; ++k) {
                vector3d& p = poly.vertices[k].position;
                p.x = p.x * sx / p.z + hw;
                p.y = p.y * sy / p.z + hh;
            }
            render_draw_poly(pixels, &poly, m->render_slot);
        }
    }
}

// Meshes of small triangles strewn round and behind a camera at (0, 0, 10),
// some faces with their own material and one mesh with none, lit by two lights.
struct strewn_scene {
    vescene s;
    std::vector<uint32_t> texels = std::vector<uint32_t>(64 * 64);

    explicit strewn_scene(unsigned mode)
    {
        renderer_setup();
        s.set_width(W);
        s.set_height(H);
        s.set_render_mode(mode);
        s.set_ambient(0.2f, 0.25f, 0.3f);
        uint32_t seed = 12345;
        auto rnd = [&seed](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint32_t>(i * 0x010307u) & 0xFFFFFFu;
        for (int k = 0; k < 2; ++k) {
            s.add_material(k == 0 ? "a" : "b");
            scene_material* mat = s.material_tail;
            mat->set_ambient(120 + 60 * k, 90, 200 - 70 * k);
            mat->set_diffuse(230, 150 + 50 * k, 90);
            mat->set_transparency(30 * k);
            mat->has_map[MAP_TEXTURE] = 1;
            mat->maps[MAP_TEXTURE].pixels = texels.data();
            mat->maps[MAP_TEXTURE].width = 64;
            mat->maps[MAP_TEXTURE].height = 64;
        }
        // Where each mesh's triangles lie: round and behind the camera (three
        // meshes), wholly in front beyond the right edge, beyond the top or
        // bottom, and across the right edge.
        const float places[6][6] = {{-25, 25, -15, 15, -20, 25}, {-25, 25, -15, 15, -20, 25},
                                    {-25, 25, -15, 15, -20, 25}, {40, 60, -10, 10, -15, -5},
                                    {-10, 10, 40, 60, -15, -5},  {0, 40, -10, 10, -15, -5}};
        for (int n = 0; n < 6; ++n) {
            const char name[3] = {'m', static_cast<char>('0' + n), 0};
            s.add_mesh(name);
            scene_mesh* m = s.mesh_tail;
            constexpr int FACES = 150;
            m->alloc_vertices(3 * FACES);
            m->alloc_faces(FACES);
            const float* at = places[n];
            const float size_limit = n < 3 ? 8 : 3;
            for (int f = 0; f < FACES; ++f) {
                float cx = rnd(at[0], at[1]), cy = rnd(at[2], at[3]), cz = rnd(at[4], at[5]);
                const float size = rnd(0.5f, size_limit);
                // In the first two meshes some faces in the middle of the view
                // with a corner whose depth or texel is out of the renderer's range.
                const int odd = n < 2 && f % 10 == 0 ? f / 10 % 3 + 1 : 0;
                if (odd) {
                    cx = cx / 20;
                    cy = cy / 20;
                    cz = -15;
                }
                for (int k = 0; k < 3; ++k) {
                    m->add_vertex(cx + rnd(-size, size), cy + rnd(-size, size), cz + rnd(-size, size));
                    m->set_uv(3 * f + k, rnd(0, 1), rnd(0, 1));
                }
                if (odd == 1)
                    m->vertices[3 * f].z = -2e30f;
                if (odd == 2)
                    m->set_uv(3 * f + 1, 1e30f, 0.5f);
                if (odd == 3)
                    m->set_uv(3 * f + 2, 0.5f, NAN);
                // Beyond the right edge, the first two faces (one of them facing
                // the camera) with a corner in range that is out of range projected.
                if (n == 3 && f < 2) {
                    m->vertices[3 * f].x = 2e29f;
                    if (f == 1)
                        for (int k = 0; k < 3; ++k)
                            m->vertices[3 + k] = m->vertices[2 - k];
                }
                m->add_face(static_cast<unsigned short>(3 * f), static_cast<unsigned short>(3 * f + 1),
                            static_cast<unsigned short>(3 * f + 2), 0);
                if (n == 0 || n == 3 || (n == 1 && f % 3 != 0))
                    m->set_face_material(f % 2 == 0 ? s.material_head : s.material_tail, f);
            }
            if (n == 1)
                m->material = s.material_head;
        }
        s.add_light("l0", 0, 0, 0);
        s.light_tail->anim_position.set(30, 40, 50);
        s.light_tail->anim_color[0] = 0.8f, s.light_tail->anim_color[1] = 0.6f, s.light_tail->anim_color[2] = 0.5f;
        s.add_light("l1", 0, 0, 0);
        s.light_tail->anim_position.set(-20, 10, -30);
        s.light_tail->anim_color[0] = 0.3f, s.light_tail->anim_color[1] = 0.3f, s.light_tail->anim_color[2] = 0.7f;
        finish_scene(s, 70);
    }
};

} // namespace

// Every face kind the draw meets (culled, wholly behind the camera, cut by the
// near plane, wholly off one screen edge, across the edges, inside, inside
// with a depth or texel out of the renderer's range) in every
// kind of mode: the same pixels and depths as the plain drawing, and in the
// modes that clip to the screen the clip state the plain drawing leaves after
// each face of a mesh drawn alone.
TEST(draw_mesh, same_pixels_depths_and_clip_state_as_the_plain_drawing)
{
    const unsigned modes[] = {0x001, 0x002, 0x004, 0x024, 0x064, 0x408, 0x428, 0x010, 0x030, 0x230, 0x090};
    for (unsigned mode : modes) {
        strewn_scene sc(mode);
        sc.s.use_materials = 1;
        struct drawn {
            std::vector<uint32_t> frame, depth;
        };
        auto draw = [&](bool plain) {
            drawn d;
            d.frame.assign(W * H, 0x123456);
            zbuffer_clear();
            if (plain)
                plain_render(sc.s, d.frame.data());
            else
                sc.s.render(d.frame.data());
            d.depth.assign(render_ctx.zbuffer, render_ctx.zbuffer + W * H);
            return d;
        };
        for (int lights = 0; lights < 2; ++lights) {
            sc.s.use_lights = static_cast<uint8_t>(lights);
            const drawn a = draw(false), b = draw(true);
            int differ = 0;
            for (size_t i = 0; i < a.frame.size(); ++i)
                differ += a.frame[i] != b.frame[i] || a.depth[i] != b.depth[i];
            EXPECT_EQ(differ, 0) << "mode " << std::hex << mode << std::dec << ", lights " << lights;
            EXPECT_NE(a.frame, std::vector<uint32_t>(W * H, 0x123456)) << "mode " << std::hex << mode;
        }
        if (mode & RENDER_POINT)
            continue; // the point modes do not clip
        std::vector<scene_mesh*> meshes;
        std::vector<int> faces;
        for (scene_mesh* m = sc.s.mesh_head; m != nullptr; m = m->next) {
            meshes.push_back(m);
            faces.push_back(m->face_count);
        }
        std::vector<uint32_t> scratch(W * H);
        for (size_t alone = 0; alone < meshes.size(); ++alone)
            for (int n = 1; n <= faces[alone]; ++n) {
                for (size_t j = 0; j < meshes.size(); ++j)
                    meshes[j]->face_count = j == alone ? n : 0;
                clip_state state[2];
                for (int plain = 0; plain < 2; ++plain) {
                    render_clip.edge0 = render_clip.edge1 = nullptr;
                    render_clip.out_count = -1;
                    if (plain)
                        plain_render(sc.s, scratch.data());
                    else
                        sc.s.render(scratch.data());
                    state[plain] = render_clip;
                }
                ASSERT_TRUE(state[0].edge0 == state[1].edge0 && state[0].edge1 == state[1].edge1 &&
                            state[0].out_count == state[1].out_count)
                    << "mode " << std::hex << mode << std::dec << ", mesh " << alone << " after face " << n - 1;
            }
    }
}
