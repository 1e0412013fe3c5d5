/*
 * Checks the drawing modes by running one polygon down two paths and comparing what each leaves
 * behind. A test takes the fixture's triangle, alters it, finds a slot from flags or names it
 * directly, and draws through render_draw_poly; the result is held against direct filler calls,
 * the inside entry, or an expected pixel count. Slot -1 is a convention of these tests for
 * draw_tex_z_alpha, which has no slot to pass. Both paths share the depth buffer, render_clip and
 * the texture_warned flag in render_ctx, so whichever of these a comparison depends on is reset
 * before the draw and copied before the next reset.
 */
#include "render/fill_flat.h"
#include "render/fill_ptex.h"
#include "render/fill_tex.h"
#include "render/modes.h"
#include "render/modes_inside.h"
#include "render/points_lines.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace render_test;

namespace {

render_vertex vtx(float x, float y, float z, float u, float v, int r, int g, int b)
{
    render_vertex p;
    p.position = vector3d(x, y, z);
    p.u = u;
    p.v = v;
    p.r = r;
    p.g = g;
    p.b = b;
    return p;
}

// gtest constructs a new fixture for each test, so the texture lives exactly as long as the
// polygons that point into it and no test sees texels changed by another.
struct ModesTest : ::testing::Test {
    fenced tex{256 * 256};
    void SetUp() override
    {
        setup_show_renderer();
        render_init_modes();
        // The multiplier is odd, so its products with different indices stay different in the low
        // 24 bits: no two of the 65536 texels are equal, and a sample taken from the wrong column
        // or row changes the pixel. The top byte stays 0.
        for (size_t i = 0; i < tex.size(); ++i)
            tex[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    }
    // A triangle well inside the screen window, with fractions everywhere so
    // that truncation shows.
    static uint32_t packed_rgb() { return rgb(200, 150, 100); }
    // Returned by value, so a test can change its copy freely. The polygon colour 200, 150, 100
    // has to stay equal to packed_rgb(), which tests use as the expected colour, and it differs
    // from all three vertex colours so that a mode using the wrong source shows.
    render_polygon triangle()
    {
        render_polygon p{};
        p.vertices[0] = vtx(20.7f, 15.6f, -30.9f, 3.7f, 4.2f, 250, 10, 30);
        p.vertices[1] = vtx(300.2f, 40.3f, -80.5f, 200.9f, 20.1f, 20, 240, 60);
        p.vertices[2] = vtx(90.5f, 250.8f, -10.2f, 40.4f, 230.6f, 90, 80, 220);
        p.count = 3;
        p.r = 200;
        p.g = 150;
        p.b = 100;
        p.alpha = 100;
        poly_set_texture(&p, tex.data(), 256, 256);
        return p;
    }
};

TEST_F(ModesTest, FindMode)
{
    // Different combinations, among them no bits and all bits, expect slot 0, so that slot is also
    // the answer for flags without a row of their own; a caller can't read 0 as proof of a match.
    struct row {
        uint32_t flags;
        int slot;
    };
    const row rows[] = {
        {0x024, 5}, {0x2D0, 22}, {0x070, 0}, {0x003, 0}, {0x001, 0}, {0x101, 1}, {0x408, 8}, {0x008, 0},
        {0x090, 19}, {0x064, 7}, {0x000, 0}, {0xFFFFFFFF, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(render_find_mode(r.flags), r.slot) << std::hex << r.flags;
    // Round trip over the whole table: two rows with equal flags would fail here, because one
    // lookup value can return only one slot.
    for (int slot = 0; slot < RENDER_MODE_COUNT; ++slot)
        EXPECT_EQ(render_find_mode(render_mode_table[slot].flags), slot);
}

// Every slot hands its filler exactly the values of its row: x, y, z, u, v
// truncated for the integer fillers, floats for the perspective ones, colours
// and texture as they are.
TEST_F(ModesTest, EachSlotHandsItsFillerTheConvertedValues)
{
    const render_polygon src = triangle();
    const render_vertex* v = src.vertices;
    // The cast cuts toward zero, so x 20.7 gives 20 and z -30.9 gives -30, not -31. Rounding or
    // flooring in the mode code would therefore hand over other numbers than these helpers do.
    auto X = [&](int i) { return static_cast<int>(v[i].position.x); };
    auto Y = [&](int i) { return static_cast<int>(v[i].position.y); };
    auto Z = [&](int i) { return static_cast<int>(v[i].position.z); };
    auto U = [&](int i) { return static_cast<int>(v[i].u); };
    auto V = [&](int i) { return static_cast<int>(v[i].v); };
    const uint32_t packed = rgb(src.r, src.g, src.b);
    const int r = src.r, g = src.g, b = src.b, a = src.alpha;
    const uint32_t* t = tex.data();
    using direct = std::function<void(uint32_t*)>;
    // The draw function states by hand the call a slot is expected to make. Its captures are
    // references to locals of this test, so the rows must not outlive it.
    struct row {
        int slot;
        direct draw;
    };
// Expands to five separate arguments, the unconverted floats of one vertex in the order the
// perspective fillers take them. It is a macro because a function could not yield an argument
// list.
#define F(i) v[i].position.x, v[i].position.y, v[i].position.z, v[i].u, v[i].v
    const row rows[] = {
        {0, [&](uint32_t* p) { for (int i = 0; i < 3; ++i) p[Y(i) * W + X(i)] = packed; }},
        {1, [&](uint32_t* p) { for (int i = 0; i < 3; ++i) point_aa(p, v[i].position.x, v[i].position.y, {r, g, b}); }},
        {2, [&](uint32_t* p) { for (int i = 0; i < 3; ++i) line(p, X(i), Y(i), X((i + 1) % 3), Y((i + 1) % 3), packed); }},
        {3, [&](uint32_t* p) {
             // The outline closes through (i + 1) % 3, giving edges 0-1, 1-2 and 2-0. The ends are
             // truncated first and only then turned back into floats: x 20.7 arrives as 20.0, so
             // even the antialiased line starts on a whole pixel. The antialiased points of slot 1
             // keep their fractions instead.
             for (int i = 0; i < 3; ++i)
                 line_aa(p, static_cast<float>(X(i)), static_cast<float>(Y(i)), static_cast<float>(X((i + 1) % 3)),
                         static_cast<float>(Y((i + 1) % 3)), r, g, b);
         }},
        {4, [&](uint32_t* p) { tri_flat(p, X(0), Y(0), X(1), Y(1), X(2), Y(2), packed); }},
        {5, [&](uint32_t* p) { tri_flat_z(p, X(0), Y(0), Z(0), X(1), Y(1), Z(1), X(2), Y(2), Z(2), packed); }},
        {6, [&](uint32_t* p) { tri_flat_alpha(p, X(0), Y(0), X(1), Y(1), X(2), Y(2), packed, a); }},
        {7, [&](uint32_t* p) { tri_flat_z_alpha(p, X(0), Y(0), Z(0), X(1), Y(1), Z(1), X(2), Y(2), Z(2), packed, a); }},
        {8, [&](uint32_t* p) {
             // The Gouraud slots take the colours of the three vertices; the polygon's own r, g, b
             // play no part in the expected call.
             tri_gouraud(p, X(0), Y(0), v[0].r, v[0].g, v[0].b, X(1), Y(1), v[1].r, v[1].g, v[1].b, X(2), Y(2), v[2].r,
                         v[2].g, v[2].b);
         }},
        {9, [&](uint32_t* p) {
             tri_gouraud_z(p, X(0), Y(0), Z(0), v[0].r, v[0].g, v[0].b, X(1), Y(1), Z(1), v[1].r, v[1].g, v[1].b, X(2),
                           Y(2), Z(2), v[2].r, v[2].g, v[2].b);
         }},
        {10, [&](uint32_t* p) {
             tri_gouraud_alpha(p, X(0), Y(0), v[0].r, v[0].g, v[0].b, X(1), Y(1), v[1].r, v[1].g, v[1].b, X(2), Y(2),
                               v[2].r, v[2].g, v[2].b, a);
         }},
        {11, [&](uint32_t* p) {
             tri_gouraud_z_alpha(p, X(0), Y(0), Z(0), v[0].r, v[0].g, v[0].b, X(1), Y(1), Z(1), v[1].r, v[1].g,
                                 v[1].b, X(2), Y(2), Z(2), v[2].r, v[2].g, v[2].b, a);
         }},
        {12, [&](uint32_t* p) { tri_tex(p, X(0), Y(0), U(0), V(0), X(1), Y(1), U(1), V(1), X(2), Y(2), U(2), V(2), t, 256, 256); }},
        {13, [&](uint32_t* p) {
             tri_tex_z(p, X(0), Y(0), Z(0), U(0), V(0), X(1), Y(1), Z(1), U(1), V(1), X(2), Y(2), Z(2), U(2), V(2), t,
                       256, 256);
         }},
        {14, [&](uint32_t* p) {
             tri_tex_alpha(p, X(0), Y(0), U(0), V(0), X(1), Y(1), U(1), V(1), X(2), Y(2), U(2), V(2), t, 256, 256, a);
         }},
        {15, [&](uint32_t* p) {
             // The modulating colour is the polygon's, not that of the vertices. These fillers
             // take it before the texture, while the perspective ones take it after the texture
             // size; all are plain integers, so a swapped order would still compile.
             tri_texmod(p, X(0), Y(0), U(0), V(0), X(1), Y(1), U(1), V(1), X(2), Y(2), U(2), V(2), r, g, b, t, 256,
                        256);
         }},
        {16, [&](uint32_t* p) {
             tri_texmod_z(p, X(0), Y(0), Z(0), U(0), V(0), X(1), Y(1), Z(1), U(1), V(1), X(2), Y(2), Z(2), U(2), V(2),
                          r, g, b, t, 256, 256);
         }},
        {17, [&](uint32_t* p) {
             tri_texmod_alpha(p, X(0), Y(0), U(0), V(0), X(1), Y(1), U(1), V(1), X(2), Y(2), U(2), V(2), r, g, b, t,
                              256, 256, a);
         }},
        {18, [&](uint32_t* p) {
             tri_texmod_z_alpha(p, X(0), Y(0), Z(0), U(0), V(0), X(1), Y(1), Z(1), U(1), V(1), X(2), Y(2), Z(2), U(2),
                                V(2), r, g, b, t, 256, 256, a);
         }},
        {19, [&](uint32_t* p) { tri_ptex(p, F(0), F(1), F(2), t, 256, 256); }},
        {20, [&](uint32_t* p) { tri_ptexmod(p, F(0), F(1), F(2), t, 256, 256, r, g, b); }},
        {21, [&](uint32_t* p) { tri_ptex_alpha(p, F(0), F(1), F(2), t, 256, 256, a); }},
        {22, [&](uint32_t* p) { tri_ptexmod_alpha(p, F(0), F(1), F(2), t, 256, 256, r, g, b, a); }},
        {-1, [&](uint32_t* p) { // draw_tex_z_alpha, the mode without a slot
             tri_tex_z_alpha(p, X(0), Y(0), Z(0), U(0), V(0), X(1), Y(1), Z(1), U(1), V(1), X(2), Y(2), Z(2), U(2),
                             V(2), t, 256, 256, a);
         }},
    };
#undef F
    for (const row& rw : rows) {
        // The background is not black, so the alpha modes have something to blend with and
        // written() can count the pixels that differ from it.
        target via_table(0x00406080), via_filler(0x00406080);
        // A new copy for each row, since the draw call receives a mutable pointer and the next row
        // needs the unchanged values.
        render_polygon p = src;
        zbuffer_clear();
        if (rw.slot >= 0)
            render_draw_poly(via_table.data(), &p, rw.slot);
        else
            draw_tex_z_alpha(via_table.data(), &p);
        // Both paths write the same depth buffer. The first result has to be copied out before the
        // second clear wipes it, and that clear gives the direct call the same starting depths.
        std::vector<int32_t> depth(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
        zbuffer_clear();
        rw.draw(via_filler.data());
        // Two empty images would also be equal, so something must have been drawn. The bound is 2
        // because slot 0 sets just three pixels, one per vertex.
        EXPECT_GT(via_table.written(0x00406080), 2) << "slot " << rw.slot;
        EXPECT_TRUE(via_table.copy() == via_filler.copy()) << "slot " << rw.slot;
        // For the modes without depth this shows that the buffer is still as cleared.
        EXPECT_TRUE(depth == std::vector<int32_t>(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count))
            << "slot " << rw.slot;
    }
}

TEST_F(ModesTest, QuadrilateralIsAFan)
{
    render_polygon p = triangle();
    // Whole-number corners let the direct calls below use the same values without conversion. The
    // vertex colours are 0 while the expected colour is the polygon's, so a flat mode that read
    // the vertices would fail.
    p.vertices[0] = vtx(20, 20, -1, 0, 0, 0, 0, 0);
    p.vertices[1] = vtx(200, 30, -1, 0, 0, 0, 0, 0);
    p.vertices[2] = vtx(220, 200, -1, 0, 0, 0, 0, 0);
    p.vertices[3] = vtx(30, 180, -1, 0, 0, 0, 0, 0);
    p.count = 4;
    target a, b;
    render_draw_poly(a.data(), &p, render_find_mode(RENDER_FLAT));
    // Corners 0, 1, 2 and then 0, 2, 3: both triangles start at corner 0 and share the diagonal
    // from (20, 20) to (220, 200).
    tri_flat(b.data(), 20, 20, 200, 30, 220, 200, packed_rgb());
    tri_flat(b.data(), 20, 20, 220, 200, 30, 180, packed_rgb());
    EXPECT_TRUE(a.copy() == b.copy());
}

TEST_F(ModesTest, ClippedAwayPolygonDrawsNothingInEveryMode)
{
    for (int slot = -1; slot < RENDER_MODE_COUNT; ++slot) {
        render_polygon p = triangle();
        // The rightmost corner moves from 300.2 to -99.8, so no part of the triangle reaches the
        // window.
        for (int i = 0; i < 3; ++i)
            p.vertices[i].position.x -= 400; // wholly left of x = 1
        if (slot <= 1) // the point modes do not clip; behind the near plane they draw nothing
            for (int i = 0; i < 3; ++i)
                p.vertices[i].position.z = 0.0f;
        target t;
        zbuffer_clear();
        if (slot >= 0)
            render_draw_poly(t.data(), &p, slot);
        else
            draw_tex_z_alpha(t.data(), &p);
        EXPECT_EQ(t.written(), 0) << "slot " << slot;
    }
}

TEST_F(ModesTest, SegmentsAndPoints)
{
    render_polygon seg = triangle();
    seg.vertices[0] = vtx(10.5f, 10.5f, -1, 0, 0, 0, 0, 0);
    seg.vertices[1] = vtx(60.9f, 30.2f, -1, 0, 0, 0, 0, 0);
    // Vertex 2 still holds the triangle's third corner; with a count of 2 it must be ignored, and
    // a line toward it would break the comparison below.
    seg.count = 2;
    {
        // Count 2 as an outline: the segment there and back.
        render_polygon p = seg;
        target a, b;
        render_draw_poly(a.data(), &p, render_find_mode(RENDER_LINE));
        line(b.data(), 10, 10, 60, 30, packed_rgb());
        // With two vertices the successor of the last is the first, so the outline runs back over
        // itself. The expected image draws both directions too, so it holds even if a reversed
        // line picks other pixels.
        line(b.data(), 60, 30, 10, 10, packed_rgb());
        EXPECT_TRUE(a.copy() == b.copy());
        // Columns 10 to 60 are 51 pixels, so more than 50 needs the whole segment, both ends
        // included.
        EXPECT_GT(a.written(), 50);
    }
    {
        render_polygon p = seg;
        target a;
        // Two vertices enclose no area, so a fill mode has no triangle to draw.
        render_draw_poly(a.data(), &p, render_find_mode(RENDER_FLAT));
        EXPECT_EQ(a.written(), 0);
    }
    {
        // Points: only vertices that pass vertex_on_screen.
        render_polygon p = triangle();
        p.vertices[0] = vtx(0.5f, 10, -5, 0, 0, 0, 0, 0);   // left of the window
        p.vertices[1] = vtx(10, 10, 0, 0, 0, 0, 0, 0);      // behind the near plane
        // Truncation puts this vertex on pixel (511, 287); rounding to nearest would give 512 and
        // 288.
        p.vertices[2] = vtx(511.99f, 287.99f, -1, 0, 0, 0, 0, 0);
        target a;
        render_draw_poly(a.data(), &p, 0);
        EXPECT_EQ(a.written(), 1);
        EXPECT_EQ(a.at(511, 287), packed_rgb());
    }
}

TEST_F(ModesTest, BadSlotOrCountDrawsNothing)
{
    render_polygon p = triangle();
    target t;
    // 22 is the highest slot in the comparison above, so 23 and -1 lie just outside on either
    // side.
    render_draw_poly(t.data(), &p, 23);
    render_draw_poly(t.data(), &p, -1);
    p.count = -5;
    render_draw_poly(t.data(), &p, 5);
    EXPECT_EQ(t.written(), 0);
    // Starts again from a valid polygon, because the count was spoiled above and would by itself
    // keep the next draws empty.
    p = triangle();
    p.texture = nullptr; // a textured mode without a texture
    // Slots from 12 up are the ones whose fillers take a texture.
    for (int slot = 12; slot < RENDER_MODE_COUNT; ++slot) {
        render_polygon q = p;
        render_draw_poly(t.data(), &q, slot);
    }
    EXPECT_EQ(t.written(), 0);
}

// Draws p with a slot, or with draw_tex_z_alpha for slot -1 (the mode without one).
void draw_slot(uint32_t* pixels, render_polygon p, int slot)
{
    // p is this call's own copy, so whatever drawing does to the polygon stays here and a caller
    // can pass one record to many slots.
    if (slot >= 0)
        render_draw_poly(pixels, &p, slot);
    else
        draw_tex_z_alpha(pixels, &p);
}

// The test for a negative slot has to come first: it ends the expression before -1 could be used
// as an index into the table.
bool textured(int slot) { return slot < 0 || (render_mode_table[slot].flags & RENDER_TEXTURE) != 0; }

// A polygon inside the window with values in range, on the window's edges too
// (a corner exactly on an edge is kept): the inside entry of every slot leaves
// the pixels, depths, polygon and clip state the general entry leaves, the
// textured ones without a texture included.
TEST_F(ModesTest, InsideEntryDrawsAsTheGeneralOne)
{
    const render_polygon tri = triangle();
    render_polygon on_edges = tri;
    on_edges.vertices[0].position.x = 1.0f;
    on_edges.vertices[0].position.y = 0.01f;
    on_edges.vertices[1].position.x = 511.99f;
    on_edges.vertices[2].position.y = 287.99f;
    // Built from the polygon on the edges, so the fan's second triangle also has corners on the
    // window's limits.
    render_polygon quad = on_edges;
    quad.vertices[3] = vtx(5.5f, 280.5f, -3.5f, 7.5f, 250.5f, 0, 255, 128);
    quad.count = 4;
    render_polygon untextured = tri;
    untextured.texture = nullptr;
    const render_polygon polys[] = {tri, on_edges, quad, untextured};
    testing::internal::CaptureStderr(); // the warning for the polygon without its texture
    for (const render_polygon& src : polys)
        for (int slot = 0; slot < RENDER_MODE_COUNT; ++slot) {
            // Everything a draw can leave behind, saved for the general entry at index 0 and the
            // inside entry at index 1.
            struct drawn {
                std::vector<uint32_t> pixels;
                std::vector<int32_t> depth;
                render_polygon poly;
                clip_state clip;
            } d[2];
            for (int inside = 0; inside < 2; ++inside) {
                target t(0x00406080);
                zbuffer_clear();
                d[inside].poly = src;
                // render_clip is global and keeps the values of the previous draw. Resetting it to
                // null and -1 before both runs stops an entry that leaves it untouched from
                // passing with the other's leftovers.
                render_clip.edge0 = render_clip.edge1 = nullptr;
                render_clip.out_count = -1;
                if (inside)
                    render_draw_poly_inside(t.data(), &d[inside].poly, slot);
                else
                    render_draw_poly(t.data(), &d[inside].poly, slot);
                d[inside].pixels = t.copy();
                d[inside].depth.assign(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
                d[inside].clip = render_clip;
            }
            // The subtraction gives the polygon's index only because the loop binds src by
            // reference to the array element.
            const std::string at = "slot " + std::to_string(slot) + ", polygon " + std::to_string(&src - polys);
            EXPECT_TRUE(d[0].pixels == d[1].pixels) << at;
            EXPECT_TRUE(d[0].depth == d[1].depth) << at;
            EXPECT_EQ(d[0].poly.count, d[1].poly.count) << at;
            // Compares bytes over the whole vertex array, past the count as well. This is stricter
            // than comparing floats, since 0.0 and -0.0 differ here.
            EXPECT_EQ(std::memcmp(d[0].poly.vertices, d[1].poly.vertices, sizeof d[0].poly.vertices), 0) << at;
            EXPECT_TRUE(d[0].clip.edge0 == d[1].clip.edge0 && d[0].clip.edge1 == d[1].clip.edge1 &&
                        d[0].clip.out_count == d[1].clip.out_count)
                << at;
        }
    // Ends the capture and drops its text. gtest allows one stderr capture at a time, so leaving
    // it open would abort the next test that starts one.
    testing::internal::GetCapturedStderr();
}

TEST_F(ModesTest, TexturedPolygonWithoutHeightDrawsNothingWithOneWarningPerContext)
{
    render_ctx.texture_warned = false; // as after render_init: a new context
    // A record filled field by field, the texture's height left out.
    render_polygon p = triangle();
    // The pointer and the width stay valid, so the height alone decides the outcome.
    p.texture_height = 0;
    target t;
    testing::internal::CaptureStderr();
    // Two passes over all textured slots must yield a single line: the flag belongs to the
    // context, not to a slot or a polygon.
    for (int pass = 0; pass < 2; ++pass)
        for (int slot = -1; slot < RENDER_MODE_COUNT; ++slot)
            if (textured(slot))
                draw_slot(t.data(), p, slot);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.written(), 0);
    EXPECT_EQ(err,
              "render: warning: textured polygon with texture_height 0 draws nothing (set its texture with "
              "poly_set_texture); further ones are not reported\n");
    // The setter gives the record all three; every textured mode then draws.
    poly_set_texture(&p, tex.data(), 256, 256);
    testing::internal::CaptureStderr();
    for (int slot = -1; slot < RENDER_MODE_COUNT; ++slot)
        if (textured(slot)) {
            // A separate target, because t has to stay empty for the last check of this test.
            target d;
            zbuffer_clear();
            draw_slot(d.data(), p, slot);
            EXPECT_GT(d.written(), 1000) << "slot " << slot;
        }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The warning names the first thing missing.
    struct missing_case {
        uint32_t* texture;
        int width, height;
        const char* what;
    };
    // One thing is wrong in each case, and the -3 shows that a negative size is refused like 0,
    // with its value in the message.
    const missing_case cases[] = {{nullptr, 256, 256, "no texture"},
                                  {tex.data(), 0, 256, "texture_width 0"},
                                  {tex.data(), 256, -3, "texture_height -3"}};
    for (const missing_case& c : cases) {
        // Without this reset the flag set earlier would silence the warning and the search for its
        // text would fail.
        render_ctx.texture_warned = false;
        poly_set_texture(&p, c.texture, c.width, c.height);
        testing::internal::CaptureStderr();
        draw_slot(t.data(), p, render_find_mode(RENDER_TEXTURE | RENDER_ZBUFFER));
        // The second draw takes the perspective path and must stay silent, so the count of one
        // line below covers both kinds of textured mode.
        draw_slot(t.data(), p, render_find_mode(RENDER_TEXTURE | RENDER_PERSPECTIVE));
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find(std::string("textured polygon with ") + c.what + " draws nothing"), std::string::npos)
            << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    EXPECT_EQ(t.written(), 0);
}

// Every float a caller can pass: a polygon with a value that is not a number,
// infinite or beyond RENDER_VALUE_LIMIT draws nothing in the fill and outline
// modes (before anything is converted to an integer); the point modes draw
// only the vertices that pass vertex_on_screen (x and y on screen, z in front).
TEST_F(ModesTest, NonFiniteAndHugeVertexValuesAreDroppedInEveryMode)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 3e38 is still finite, just under the largest float of about 3.4e38, so a check for infinity
    // and NaN alone would let it through.
    const float bad[] = {std::nanf(""), inf, -inf, 3e38f, -3e38f, 2e30f};
    const char* fields = "xyzuv";
    target t;
    for (float value : bad)
        for (int field = 0; field < 5; ++field)
            for (int corner = 0; corner < 3; ++corner)
                for (int slot = -1; slot < RENDER_MODE_COUNT; ++slot) {
                    render_polygon p = triangle();
                    render_vertex& c = p.vertices[corner];
                    // Same order as the letters in fields, so one index picks both the value to
                    // spoil and its name in the message.
                    float* f[5] = {&c.position.x, &c.position.y, &c.position.z, &c.u, &c.v};
                    *f[field] = value;
                    zbuffer_clear();
                    draw_slot(t.data(), p, slot);
                    const bool points = slot == 0 || slot == 1;
                    // Upper bound on the pixels. Fill and outline modes allow 0. For points a bad
                    // x or y removes its vertex and leaves 2, while a bad z, u or v may leave all
                    // 3; an antialiased point covers up to 4 pixels. So slot 1 with a bad x allows
                    // 2 * 4 = 8, and slot 0 with a bad u allows 3.
                    const int most = !points ? 0 : (field < 2 ? 2 : 3) * (slot == 1 ? 4 : 1);
                    const int n = t.written();
                    ASSERT_LE(n, most) << "slot " << slot << ", " << fields[field] << " of vertex " << corner
                                       << " = " << value;
                    // One target serves all the combinations, so it is blanked after a draw that
                    // left pixels; otherwise they would count toward the next one.
                    if (n > 0)
                        std::fill(t.data(), t.data() + t.px.size(), 0u);
                }
    // Vertex colours far outside 0..255 are out of range as well.
    for (int slot = 8; slot < 12; ++slot) {
        render_polygon p = triangle();
        // The two extremes are further apart than a 32-bit integer can hold, so the polygon has to
        // be refused before a filler computes colour steps from them.
        p.vertices[1].r = std::numeric_limits<int32_t>::min();
        p.vertices[2].g = std::numeric_limits<int32_t>::max();
        draw_slot(t.data(), p, slot);
        EXPECT_EQ(t.written(), 0) << "slot " << slot;
    }
    // At the limit a value is taken: the polygon is clipped to the window and drawn.
    render_polygon p = triangle();
    // The limit itself is inside the accepted range, so this corner far to the right is handled by
    // clipping instead of dropping the polygon.
    p.vertices[1].position.x = RENDER_VALUE_LIMIT;
    draw_slot(t.data(), p, render_find_mode(RENDER_FLAT));
    EXPECT_GT(t.written(), 1000);
}

} // namespace
