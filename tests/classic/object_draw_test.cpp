// Drawers on small hand-made objects; the expected pictures are written out pixel by
// pixel from the hand-worked spans in the comments.
#include "classic/object_draw.h"

#include "classic/line_aa.h"
#include "classic/object_sort.h"
#include "classic/primitives.h"
#include "classic/trunc.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int W = 512, H = 288;

struct ClassicObjectDraw : ::testing::Test {
    std::vector<uint32_t> frame, expected;
    std::unique_ptr<object3d> o = std::make_unique<object3d>();
    void SetUp() override
    {
        gtex_init_tables();
        frame.assign(W * H, 0);
        expected.assign(W * H, 0);
    }
    uint32_t at(int x, int y) const { return frame[y * W + x]; }
    void set(int x, int y, uint32_t c) { expected[y * W + x] = c; }

    // Face f over three new vertices at the given screen positions, all at depth z.
    void add_face(float xa, float ya, float xb, float yb, float xc, float yc, float z)
    {
        int v = o->vertex_count, f = o->face_count;
        const float p[3][2] = {{xa, ya}, {xb, yb}, {xc, yc}};
        for (int k = 0; k < 3; ++k) {
            o->screen_vertices[v + k].x = p[k][0];
            o->screen_vertices[v + k].y = p[k][1];
            o->work_vertices[v + k].z = z;
        }
        o->faces[f] = {static_cast<uint16_t>(v), static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), 1, 1, 1, 0};
        o->vertex_count += 3;
        o->face_count += 1;
    }
};

// Three faces of one shape, 4 pixels apart, with keys -3 (drawn first), 5 and 9
// (drawn last), lit to three shades. Screen corners (10 + 4k, 10), (20 + 4k, 10),
// (10 + 4k, 20); the flat filler adds 1 to x, so row 10 + r of face k covers
// x = 11 + 4k .. 20 + 4k - r (rows 10 to 19).
TEST_F(ClassicObjectDraw, FlatFacesInPainterOrderOnePixelRight)
{
    const float depth[3] = {-1.0f, 5.5f / 3, 3.0f}; // keys -3, 5, 9
    const float normal_z[3] = {64, 128, 256};          // intensity 0.25, 0.5, 1
    for (int k = 0; k < 3; ++k) {
        add_face(10.0f + 4 * k, 10, 20.0f + 4 * k, 10, 10.0f + 4 * k, 20, depth[k]);
        o->work_normals[k][2] = normal_z[k];
    }
    o->light_dir[2] = 1.0f;
    o->fill_colour[0] = 200;
    o->fill_colour[1] = 100;
    o->fill_colour[2] = 40;
    o->fill_lit = 1;
    object_sort_faces_range(*o, -2048, 10);
    EXPECT_EQ(o->sort_key[0], 9);
    EXPECT_EQ(o->sort_key[1], 5);
    EXPECT_EQ(o->sort_key[2], -3);
    object_draw_flat(frame.data(), *o, 0);

    const uint32_t shade[3] = {0x0032190A, 0x00643214, 0x00C86428}; // (50,25,10) (100,50,20) (200,100,40)
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 10; ++r)
            for (int x = 11 + 4 * k; x <= 20 + 4 * k - r; ++x)
                set(x, 10 + r, shade[k]);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_flat"));
    EXPECT_EQ(at(11, 10), shade[0]);
    EXPECT_EQ(at(15, 10), shade[1]);
    EXPECT_EQ(at(28, 10), shade[2]);
    EXPECT_EQ(at(29, 10), 0u);
    EXPECT_EQ(at(10, 10), 0u); // the wire frame's column stays free
}

TEST_F(ClassicObjectDraw, FlatSkipsBackFacingAndInvisible)
{
    add_face(10, 10, 10, 20, 20, 10, -100);  // clockwise on screen: back-facing
    add_face(50, 10, 60, 10, 50, 20, -1500); // outside the window
    o->fill_colour[0] = 255;
    object_sort_faces(*o);
    object_draw_flat(frame.data(), *o, 0);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_flat_culled"));
}

// Corners (10, 10), (18, 10), (10, 18) with texels (0, 0), (16, 0), (0, 16): row 10 + r
// runs x = 10 .. 17 - r with u = 2j at x = 10 + j and v = 2r. The texture holds its
// own index, so pixel (10 + j, 10 + r) = 0xAB0000 | (2r << 8) | 2j. No front-facing
// test: the same face wound the other way draws too.
TEST_F(ClassicObjectDraw, TexturedFaceByHand)
{
    std::vector<uint32_t> tex(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        tex[i] = 0x00AB0000u | static_cast<uint32_t>(i);
    add_face(10, 10, 18, 10, 10, 18, -100);
    add_face(110, 10, 110, 18, 118, 10, -100);
    const int uv[6][2] = {{0, 0}, {16, 0}, {0, 16}, {0, 0}, {0, 16}, {16, 0}};
    for (int v = 0; v < 6; ++v) {
        o->work_vertices[v].iu = uv[v][0];
        o->work_vertices[v].iv = uv[v][1];
    }
    object_sort_faces(*o);
    object_draw_textured(frame.data(), *o, tex.data());
    for (int dx : {0, 100})
        for (int r = 0; r < 8; ++r)
            for (int j = 0; j <= 7 - r; ++j)
                set(10 + dx + j, 10 + r, 0x00AB0000u | static_cast<uint32_t>((2 * r) << 8 | 2 * j));
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_textured"));
    EXPECT_EQ(at(17, 10), 0x00AB000Eu);
    EXPECT_EQ(at(10, 17), 0x00AB0E00u);
}

TEST_F(ClassicObjectDraw, WireEdgesFlagsAndLight)
{
    add_face(10, 10, 20, 10, 10, 20, -100);
    o->faces[0].edge_bc = 0;
    o->faces[0].edge_ca = 2; // only a flag of exactly 1 draws
    add_face(40, 10, 50, 10, 40, 20, -100);
    o->faces[1].edge_bc = o->faces[1].edge_ca = 0;
    o->work_normals[1][2] = -256; // away from the light: intensity 0, drawn black
    o->light_dir[2] = 1.0f;
    o->wire_colour[0] = o->wire_colour[1] = o->wire_colour[2] = 255;
    o->wire_lit = 1;
    o->work_normals[0][2] = 256;
    frame.assign(W * H, 0x00FFFFFF);
    expected.assign(W * H, 0x00FFFFFF);
    object_sort_faces(*o);
    object_draw_wire(frame.data(), *o);
    for (int x = 10; x < 20; ++x)
        set(x, 10, 0x00FFFFFF);
    for (int x = 40; x < 50; ++x)
        set(x, 10, 0);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_wire"));
}

// A wire frame stays within the rows of its highest and lowest vertex (part one reads
// its glow layer only there), and an unlit one has the wire colour throughout.
TEST_F(ClassicObjectDraw, WireStaysWithinItsVertexRows)
{
    std::srand(5);
    for (int f = 0; f < 200; ++f) {
        auto r = [](int lo, int hi) { return static_cast<float>(lo + std::rand() % (hi - lo)) + 0.25f; };
        add_face(r(-40, 560), r(60, 200), r(-40, 560), r(60, 200), r(-40, 560), r(60, 200), -100);
    }
    o->wire_colour[0] = 255;
    o->wire_colour[1] = 128;
    o->wire_colour[2] = 255;
    o->wire_lit = 0;
    object_sort_faces(*o);
    object_draw_wire(frame.data(), *o);
    int top = H, bottom = -1, drawn = 0;
    for (int v = 0; v < o->vertex_count; ++v) {
        top = std::min(top, static_cast<int>(o->screen_vertices[v].y));
        bottom = std::max(bottom, static_cast<int>(o->screen_vertices[v].y));
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (at(x, y) != 0) {
                ++drawn;
                ASSERT_GE(y, top) << x;
                ASSERT_LE(y, bottom) << x;
                ASSERT_EQ(at(x, y), 0x00FF80FFu) << x << "," << y;
            }
    EXPECT_GT(drawn, 1000);
}

TEST_F(ClassicObjectDraw, WireAaDrawsTheSameEdges)
{
    add_face(10, 10, 20, 10, 10, 20, -100);
    o->faces[0].edge_bc = o->faces[0].edge_ca = 0;
    o->wire_colour[0] = o->wire_colour[1] = o->wire_colour[2] = 255;
    object_sort_faces(*o);
    object_draw_wire_aa(frame.data(), *o);
    draw_line_aa(expected.data(), 10, 10, 20, 10, 255, 255, 255);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_wire_aa"));
    EXPECT_EQ(at(12, 11), 0x007F7F7Fu);
}

TEST_F(ClassicObjectDraw, SpritesCentredOnVisiblePoints)
{
    o->vertex_count = 3;
    const float p[3][3] = {{100.5f, 50.9f, -10}, {200, 60, 5}, {300, 70, -20}};
    for (int i = 0; i < 3; ++i) {
        o->screen_vertices[i].x = p[i][0];
        o->screen_vertices[i].y = p[i][1];
        o->work_vertices[i].z = p[i][2];
    }
    object_sort_points(*o);
    std::vector<uint32_t> spr(4 * 2, 0x00010203);
    gtex sprite{spr.data(), spr.data(), 4, 2, 8, 32};
    gtex dest{frame.data(), frame.data(), W, H, W * H, W * H * 4};
    object_draw_sprites(dest, sprite, *o);
    // (100.5 - 2, 50.9 - 1) -> (98, 49); (300 - 2, 70 - 1) -> (298, 69); point 1 is behind z = 0
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            set(98 + c, 49 + r, 0x00010203);
            set(298 + c, 69 + r, 0x00010203);
        }
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_sprites"));
}

TEST_F(ClassicObjectDraw, DotsPlainAndLit)
{
    add_face(10.7f, 10, 20, 10, 10, 20, -100);
    add_face(0, 30, 20, 30, 10, 40, -100);
    o->dot_colour[0] = 9;
    o->dot_colour[1] = 0;
    o->dot_colour[2] = 1;
    object_sort_faces(*o);
    object_draw_dots(frame.data(), *o);
    for (auto xy : {std::pair{10, 10}, {20, 10}, {10, 20}, {20, 30}, {10, 40}}) // (0, 30) is clipped
        set(xy.first, xy.second, 0x00090001);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_draw_dots"));

    // lit: a nonzero channel becomes intensity * 256 held to 255, a zero one stays 0
    o->dot_lit = 1;
    o->light_dir[2] = 1.0f;
    o->work_normals[0][2] = 256; // intensity 1
    o->work_normals[1][2] = 128; // intensity 0.5
    object_draw_dots(frame.data(), *o);
    EXPECT_EQ(at(20, 10), 0x00FF00FFu);
    EXPECT_EQ(at(10, 40), 0x00800080u);
}

} // namespace

namespace {

// Points next to the eye project to huge or non-finite positions; every drawer
// stays inside the buffer and finishes.
TEST_F(ClassicObjectDraw, FarAndNonFinitePositionsAreSafe)
{
    const float huge = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
    add_face(-huge, 10, huge, 20, 10, huge, -100);
    add_face(nan, 10, 20, nan, 10, 20, -100);
    add_face(-3e9f, -3e9f, 3e9f, 5, 100, 3e9f, -100);
    add_face(1e5f, -1e5f, -1e5f, 1e5f, 7e4f, 9e4f, -100);
    std::vector<uint32_t> tex(256 * 256, 0x00FF00FF);
    for (int f = 0; f < o->face_count; ++f)
        o->work_normals[f][2] = 256;
    o->light_dir[2] = 1;
    o->fill_colour[0] = o->wire_colour[0] = o->dot_colour[0] = 255;
    object_sort_faces(*o);
    object_draw_flat(frame.data(), *o, 0);
    object_draw_textured(frame.data(), *o, tex.data());
    object_draw_wire(frame.data(), *o);
    object_draw_wire_aa(frame.data(), *o);
    object_draw_dots(frame.data(), *o);
    gtex dest{frame.data(), frame.data(), W, H, W * H, W * H * 4};
    object_sort_points(*o);
    object_draw_sprites(dest, dest, *o); // a sprite as large as the frame
    set_line_clip(0, 511, 287, 0);
    draw_line_aa_clipped(frame.data(), -huge, -huge, huge, huge, 255, 255, 255);
    draw_line_aa_clipped(frame.data(), nan, 0, 100, 100, 255, 255, 255);
    SUCCEED();
}

} // namespace

namespace {

// The flat and textured drawers against the same faces drawn one at a time with
// the single-triangle fillers: seeded random objects of more faces than one list
// holds, with hidden faces, corners past the vertex count, positions far off
// screen, beyond 32 bits and not finite, lit and unlit colours; the last round's
// corners crowd into two pixels, where the facing test's products are fractions.
TEST_F(ClassicObjectDraw, DrawersMatchTheirFacesOneAtATime)
{
    std::mt19937 rng(5);
    bool crowded = false;
    auto coordinate = [&](int limit) {
        if (crowded)
            return 100.0f + static_cast<float>(rng() % 16) * 0.125f;
        switch (rng() % 16) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return (rng() % 2 ? 1 : -1) * std::numeric_limits<float>::infinity();
        case 2: return static_cast<float>((rng() % 2 ? 1.0 : -1.0) * (2147483520.0 + rng() % 3 * 128.0 + rng() % 1000000));
        case 3: return static_cast<float>(static_cast<int>(rng() % 100001) - 50000);
        default: return static_cast<float>(rng() % (limit * 400 + 400)) / 100.0f - 2.0f;
        }
    };
    std::vector<uint32_t> texture(256 * 256), want(W * H);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    for (int round = 0; round < 6; ++round) {
        o = std::make_unique<object3d>();
        crowded = round == 5;
        o->vertex_count = 3 + static_cast<int>(rng() % 400);
        o->face_count = 1 + static_cast<int>(rng() % 900);
        for (int i = 0; i < o->vertex_count + 8; ++i) { // 8 past the count for the stray corners
            o->screen_vertices[i].x = coordinate(512);
            o->screen_vertices[i].y = coordinate(288);
            o->work_vertices[i].iu = static_cast<int32_t>(rng() % 100000) - 50000;
            o->work_vertices[i].iv = static_cast<int32_t>(rng() % 100000) - 50000;
        }
        for (int f = 0; f < o->face_count; ++f) {
            const int corners = o->vertex_count + (rng() % 50 == 0 ? 8 : 0);
            object_face& face = o->faces[f];
            face.a = static_cast<uint16_t>(rng() % corners);
            face.b = static_cast<uint16_t>(rng() % corners);
            face.c = static_cast<uint16_t>(rng() % corners);
            face.visible = static_cast<uint8_t>(rng() % 3 != 0);
            for (float& n : o->work_normals[f])
                n = static_cast<float>(rng() % 600) - 300.0f;
            o->draw_order[f] = f;
        }
        std::shuffle(o->draw_order, o->draw_order + o->face_count, rng);
        o->light_dir[0] = 0.6f;
        o->light_dir[2] = 0.8f;
        o->fill_lit = round % 2;
        o->fill_colour[0] = 200;
        o->fill_colour[1] = 100;
        o->fill_colour[2] = 255;
        auto corner = [&](int i, float add_x) {
            const object_vertex& s = o->screen_vertices[i];
            return std::pair{trunc_i32(s.x + add_x), trunc_i32(s.y)};
        };

        std::fill(want.begin(), want.end(), 7u);
        for (int k = o->face_count - 1; k >= 0; --k) {
            const int f = o->draw_order[k];
            const object_face& face = o->faces[f];
            const object_vertex &a = o->screen_vertices[face.a], &b = o->screen_vertices[face.b],
                                &c = o->screen_vertices[face.c];
            const float d = (a.y - c.y) * ((b.x + 1.0f) - (a.x + 1.0f)) - (b.y - a.y) * ((a.x + 1.0f) - (c.x + 1.0f));
            if (!face.visible || trunc_i32(d) >= 0)
                continue;
            const auto [xa, ya] = corner(face.a, 1.0f);
            const auto [xb, yb] = corner(face.b, 1.0f);
            const auto [xc, yc] = corner(face.c, 1.0f);
            fill_flat_triangle(want.data(), xa, ya, xb, yb, xc, yc,
                               object_face_colour(*o, f, o->fill_colour, o->fill_lit));
        }
        std::fill(frame.begin(), frame.end(), 7u);
        object_draw_flat(frame.data(), *o, 0);
        ASSERT_EQ(frame, want) << "flat, round " << round;

        std::fill(want.begin(), want.end(), 7u);
        for (int k = o->face_count - 1; k >= 0; --k) {
            const object_face& face = o->faces[o->draw_order[k]];
            if (!face.visible)
                continue;
            const auto [xa, ya] = corner(face.a, 0.0f);
            const auto [xb, yb] = corner(face.b, 0.0f);
            const auto [xc, yc] = corner(face.c, 0.0f);
            const object_vertex &ta = o->work_vertices[face.a], &tb = o->work_vertices[face.b],
                                &tc = o->work_vertices[face.c];
            fill_textured_triangle(want.data(), texture.data(), xa, ya, xb, yb, xc, yc, ta.iu, ta.iv, tb.iu, tb.iv,
                                   tc.iu, tc.iv);
        }
        std::fill(frame.begin(), frame.end(), 7u);
        object_draw_textured(frame.data(), *o, texture.data());
        ASSERT_EQ(frame, want) << "textured, round " << round;
    }
}

} // namespace
