/*
 * Draws triangles with the textured fillers into a fresh target and compares the pixels with
 * values computed straight from the texture. Most tests fill a texture whose texels tell their own
 * position or differ widely, draw one or more triangles, then read back the target and, for the
 * members with depth, the depth buffer. The depth buffer in render_ctx outlives each target, so
 * tests clear it before draws whose depth results matter. The table-driven draw() sends the same
 * three vertices to any of nine members, which lets the later tests hold them all to the same
 * coverage, vertex order and span width rules. The span width, render_fill::fill_lanes, is global
 * state too, and the test that changes it puts it back.
 */
#include "render/fill_flat.h"
#include "render/fill_tex.h"
#include "render/fill_triangle.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace render_test;

namespace {

// Texel (x, y) = top byte 0xAA, then row and column in the green and blue bytes.
void coordinate_texture(uint32_t* t, int w, int h)
{
    // Row and column get one byte each, so a texel is unique only while both sizes are at most
    // 256. The top byte keeps texel (0, 0) from being 0, which the tests read as an undrawn pixel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[y * w + x] = 0xAA000000u | (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x);
}

struct FillTexTest : ::testing::Test {
    // Runs before each test, since the fillers work on the shared render_ctx and not only on the
    // pixels passed in.
    void SetUp() override { setup_show_renderer(); }
};

TEST_F(FillTexTest, EqualTexelCoordinatesFillWithOneTexel)
{
    fenced tex(64 * 64);
    coordinate_texture(tex.data(), 64, 64);
    target t;
    // All three corners carry texel (7, 9), so both texel gradients are zero and any drift along a
    // row or an edge would show as another texel.
    tri_tex(t.data(), 10, 10, 7, 9, 90, 20, 7, 9, 30, 70, 7, 9, tex.data(), 64, 64);
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (t.at(x, y)) {
                ++n;
                ASSERT_EQ(t.at(x, y), tex[9 * 64 + 7]);
            }
    // The triangle's area is (80 * 60 - 10 * 20) / 2 = 2300 pixels. The bound only makes sure the
    // loop above had something to check.
    EXPECT_GT(n, 1000);
}

TEST_F(FillTexTest, HalfTextureIsCopiedOneToOne)
{
    fenced tex(64 * 64);
    coordinate_texture(tex.data(), 64, 64);
    target t;
    // Texel coordinates equal pixel coordinates here, so u and v step by exactly 1. The long edge
    // runs from (64, 0) to (0, 64): row y ends before x = 64 - y, row 63 holds one pixel and row
    // 64 is the undrawn bottom row.
    tri_tex(t.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, tex.data(), 64, 64);
    for (int y = 0; y < 64; ++y) {
        auto [first, last] = t.row_extent(y);
        ASSERT_EQ(first, 0) << y;
        ASSERT_EQ(last, 63 - y) << y;
        for (int x = 0; x <= last; ++x)
            ASSERT_EQ(t.at(x, y), tex[y * 64 + x]) << x << "," << y;
    }
    EXPECT_EQ(t.row_extent(64).first, -1);
}

TEST_F(FillTexTest, ModulationAndBlend)
{
    fenced tex(64 * 64);
    // The multiplier scatters the index over the three colour channels, so a swapped channel or a
    // texel read one place off gives a different value. The top byte shows which members keep it.
    for (size_t i = 0; i < tex.size(); ++i)
        tex[i] = 0xAA000000u | static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    // Checks each pixel of the 64-pixel half square against f(texel, x, y), the geometry of the
    // one-to-one copy above: 64 + 63 + ... + 1 = 2080 pixels. A failed ASSERT leaves only this
    // lambda, so the blocks after it still run. The texture is read at the time of the call, which
    // matters because tex[0] changes below.
    auto expect_all = [&](target& t, auto f) {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64 - y; ++x, ++n)
                ASSERT_EQ(t.at(x, y), f(tex[y * 64 + x], x, y)) << x << "," << y;
        EXPECT_GT(n, 2000);
    };
    // Expected result of scaling by 128: each channel is multiplied and shifted on its own,
    // rounding down (255 gives 127), and the top byte is dropped. The unused coordinates fit the
    // call in expect_all.
    auto half = [](uint32_t s, int, int) {
        return ((((s >> 16) & 255) * 128 >> 8) << 16) | ((((s >> 8) & 255) * 128 >> 8) << 8) | ((s & 255) * 128 >> 8);
    };
    {
        target t;
        tri_texmod(t.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, 128, 128, 128, tex.data(), 64, 64);
        expect_all(t, half);
    }
    {
        target t;
        // A factor of 256 is the identity, 255 already darkens and 0 removes the channel, so red,
        // green and blue each test one case.
        tri_texmod(t.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, 255, 256, 0, tex.data(), 64, 64);
        expect_all(t, [](uint32_t s, int, int) {
            return ((((s >> 16) & 255) * 255 >> 8) << 16) | (s & 0xFF00);
        });
        // A white texel pins the rounding: 255 * 255 >> 8 = 254, while 255 * 256 >> 8 = 255. The
        // texel stays white for the blocks that follow.
        tex[0] = 0xFFFFFF;
        tri_texmod(t.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, 255, 256, 0, tex.data(), 64, 64);
        EXPECT_EQ(t.at(0, 0), rgb(254, 255, 0));
    }
    {
        // Alpha 256 gives the texels with the top byte cleared.
        target t(0x00336699);
        // The target isn't black, so any share of the old pixel left in the blend would show.
        tri_tex_alpha(t.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, tex.data(), 64, 64, 256);
        expect_all(t, [](uint32_t s, int, int) { return s & 0xFFFFFF; });
        target o;
        tri_tex(o.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, tex.data(), 64, 64);
        expect_all(o, [](uint32_t s, int, int) { return s; }); // the opaque member keeps all 32 bits
    }
    {
        // Modulation by 128 then alpha 128 over black, with and without depth.
        target t;
        zbuffer_clear();
        // Modulation comes first and rounds before the blend, so a channel of 255 becomes 127 and
        // then 63. Scaling once by a quarter would differ for some values, which is why half is
        // applied twice. The constant depth -4 passes everywhere against the cleared buffer.
        tri_texmod_z_alpha(t.data(), 0, 0, -4, 0, 0, 64, 0, -4, 64, 0, 0, 64, -4, 0, 64, 128, 128, 128, tex.data(), 64,
                           64, 128);
        expect_all(t, [&](uint32_t s, int, int) {
            uint32_t m = half(s, 0, 0);
            return half(m, 0, 0);
        });
        target u;
        tri_texmod_alpha(u.data(), 0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 0, 64, 128, 128, 128, tex.data(), 64, 64, 128);
        EXPECT_TRUE(u.copy() == t.copy());
    }
    {
        // Interpolated colours: white at every vertex gives 255 x texel >> 8.
        target t;
        tri_texgouraud(t.data(), 0, 0, 0, 0, 255, 255, 255, 64, 0, 64, 0, 255, 255, 255, 0, 64, 0, 64, 255, 255, 255,
                       tex.data(), 64, 64);
        expect_all(t, [](uint32_t s, int, int) {
            return ((((s >> 16) & 255) * 255 >> 8) << 16) | ((((s >> 8) & 255) * 255 >> 8) << 8) |
                   ((s & 255) * 255 >> 8);
        });
    }
}

TEST_F(FillTexTest, DepthTestedTextureBehindANearerTriangle)
{
    fenced tex(64 * 64);
    coordinate_texture(tex.data(), 64, 64);
    zbuffer_clear();
    target t;
    tri_flat_z(t.data(), 5, 5, -10, 100, 5, -10, 5, 100, -10, 0x123456);
    // Both buffers are saved whole, because a hidden pixel must change neither colour nor depth.
    // The textured triangles lie entirely inside the flat one: their corner (60, 10) is 55 + 5 =
    // 60 from its corner at (5, 5), within the leg of 95.
    std::vector<uint32_t> before = t.copy();
    std::vector<int32_t> depth(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
    // Larger depths are nearer, so -50 loses to -10 at each pixel, whichever way the member would
    // have coloured it.
    tri_tex_z(t.data(), 10, 10, -50, 0, 0, 60, 10, -50, 63, 0, 10, 60, -50, 0, 63, tex.data(), 64, 64);
    tri_texmod_z(t.data(), 10, 10, -50, 0, 0, 60, 10, -50, 63, 0, 10, 60, -50, 0, 63, 9, 9, 9, tex.data(), 64, 64);
    tri_tex_z_alpha(t.data(), 10, 10, -50, 0, 0, 60, 10, -50, 63, 0, 10, 60, -50, 0, 63, tex.data(), 64, 64, 99);
    EXPECT_TRUE(before == t.copy());
    EXPECT_TRUE(depth == std::vector<int32_t>(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count));
    // In front it wins and writes its depth.
    tri_tex_z(t.data(), 10, 10, -5, 0, 0, 60, 10, -5, 63, 0, 10, 60, -5, 0, 63, tex.data(), 64, 64);
    EXPECT_EQ(t.at(10, 10), tex[0]);
    EXPECT_EQ(depth_at(10, 10), -5 * 256);
}

TEST_F(FillTexTest, ReadsWrapInsideTheTexture)
{
    // A one-page 32 x 32 texture fenced on both sides: a read outside it stops the test.
    fenced tex(32 * 32);
    coordinate_texture(tex.data(), 32, 32);
    // Reference wrap for negative coordinates too: % keeps the sign of the dividend, so -3 % 32 is
    // -3, and adding 32 before the second % gives 29.
    auto texel = [&](int u, int v) { return tex[((v % 32 + 32) % 32) * 32 + (u % 32 + 32) % 32]; };

    struct row {
        int u, v;
    };
    // One texel for the whole triangle, so start values far outside the texture are tested without
    // any stepping: (37, -3) reads column 5, row 29, and (-100000, 99999) reads column 0, row 31.
    for (row r : {row{37, -3}, row{32, 32}, row{-1, -1}, row{-100000, 99999}, row{31, 0}}) {
        target t;
        tri_tex(t.data(), 10, 10, r.u, r.v, 60, 10, r.u, r.v, 10, 60, r.u, r.v, tex.data(), 32, 32);
        EXPECT_EQ(t.at(20, 20), texel(r.u, r.v)) << r.u << "," << r.v;
        EXPECT_EQ(t.at(10, 10), texel(r.u, r.v)) << r.u << "," << r.v;
    }
    // u = width at the right edge (what mapping coordinates of 1.0 give) wraps to column 0.
    // Here u runs 0 .. 128 over 128 pixels: pixel x reads column x mod 32.
    target t;
    tri_tex(t.data(), 0, 0, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, tex.data(), 32, 32);
    for (int x = 0; x < 128; ++x)
        ASSERT_EQ(t.at(x, 0), texel(x, 0)) << x;
    for (int y = 0; y < 128; ++y)
        ASSERT_EQ(t.at(0, y), texel(0, y)) << y;
    // Backwards and steep: u falls by 5 texels per pixel from 7.
    target b;
    // At x = 102 u is 7 - 10 = -3, so column 29 is expected. The row crosses below zero after two
    // pixels and wraps several times on its way to -188 at x = 139. Alpha 256 clears the top byte,
    // hence the mask.
    tri_tex_z_alpha(b.data(), 100, 100, -1, 7, 0, 140, 100, -1, 7 - 5 * 40, 0, 100, 140, -1, 7, 40, tex.data(), 32, 32,
                    256);
    for (int x = 100; x < 140; ++x)
        ASSERT_EQ(b.at(x, 100), texel(7 - 5 * (x - 100), 0) & 0xFFFFFF) << x;
    // Non-square and not a power of two.
    fenced odd(48 * 12);
    coordinate_texture(odd.data(), 48, 12);
    target o;
    // With sizes 48 and 12 a bit mask can't do the wrap: pixel x = 49 must read column 1, and y =
    // 14 row 2. Factors of 256 keep the colours and clear only the top byte.
    tri_texmod(o.data(), 0, 0, 0, 0, 200, 0, 200, 0, 0, 200, 0, 200, 256, 256, 256, odd.data(), 48, 12);
    for (int x = 0; x < 200; x += 7)
        ASSERT_EQ(o.at(x, 0), odd[x % 48] & 0xFFFFFF) << x;
    for (int y = 0; y < 200; y += 7)
        ASSERT_EQ(o.at(0, y), odd[(y % 12) * 48] & 0xFFFFFF) << y;
}

TEST_F(FillTexTest, MissingTextureDrawsNothing)
{
    fenced tex(32 * 32);
    target t;
    // A null pointer, a zero width and a zero height are each tried alone with an otherwise
    // drawable triangle, so each must be refused by itself.
    tri_tex(t.data(), 10, 10, 0, 0, 60, 10, 0, 0, 10, 60, 0, 0, nullptr, 32, 32);
    tri_tex(t.data(), 10, 10, 0, 0, 60, 10, 0, 0, 10, 60, 0, 0, tex.data(), 0, 32);
    tri_tex(t.data(), 10, 10, 0, 0, 60, 10, 0, 0, 10, 60, 0, 0, tex.data(), 32, 0);
    EXPECT_EQ(t.written(), 0);
}

// One vertex of every member: position, depth, texel, colour.
struct tv {
    // Members without depth ignore z, and only the last member reads r, g and b; the modulating
    // ones take their factors from draw().
    int x, y, z, u, v, r, g, b;
};

// Members 0..8: tex, tex_z, tex_alpha, tex_z_alpha, texmod, texmod_z,
// texmod_alpha, texmod_z_alpha, texgouraud.
void draw(int which, uint32_t* px, const tv& a, const tv& b, const tv& c, const uint32_t* t, int w, int h)
{
    // Fixed factors shared by all calls. The equal-depth check in EveryMemberSharesTheWalk repeats
    // 200, 128 and 64 in its expected value, so both places must change together.
    const int al = 100, r = 200, g = 128, bl = 64;
    switch (which) {
    case 0: tri_tex(px, a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v, c.x, c.y, c.u, c.v, t, w, h); break;
    case 1:
        tri_tex_z(px, a.x, a.y, a.z, a.u, a.v, b.x, b.y, b.z, b.u, b.v, c.x, c.y, c.z, c.u, c.v, t, w, h);
        break;
    case 2: tri_tex_alpha(px, a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v, c.x, c.y, c.u, c.v, t, w, h, al); break;
    case 3:
        tri_tex_z_alpha(px, a.x, a.y, a.z, a.u, a.v, b.x, b.y, b.z, b.u, b.v, c.x, c.y, c.z, c.u, c.v, t, w, h, al);
        break;
    case 4: tri_texmod(px, a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v, c.x, c.y, c.u, c.v, r, g, bl, t, w, h); break;
    case 5:
        tri_texmod_z(px, a.x, a.y, a.z, a.u, a.v, b.x, b.y, b.z, b.u, b.v, c.x, c.y, c.z, c.u, c.v, r, g, bl, t, w, h);
        break;
    case 6:
        tri_texmod_alpha(px, a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v, c.x, c.y, c.u, c.v, r, g, bl, t, w, h, al);
        break;
    case 7:
        tri_texmod_z_alpha(px, a.x, a.y, a.z, a.u, a.v, b.x, b.y, b.z, b.u, b.v, c.x, c.y, c.z, c.u, c.v, r, g, bl, t, w,
                           h, al);
        break;
    default:
        tri_texgouraud(px, a.x, a.y, a.u, a.v, a.r, a.g, a.b, b.x, b.y, b.u, b.v, b.r, b.g, b.b, c.x, c.y, c.u, c.v,
                       c.r, c.g, c.b, t, w, h);
        break;
    }
}

TEST_F(FillTexTest, EveryMemberSharesTheWalk)
{
    fenced tex(64 * 64);
    // Each channel is at least 128, so the darkest result over black is 128 * 64 >> 8 = 32, then
    // 32 * 100 >> 8 = 12. No drawn pixel can be mistaken for background when the row extents are
    // measured.
    for (size_t i = 0; i < tex.size(); ++i)
        tex[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF) | 0x01808080u; // no dark channel
    // Coverage of the flat fillers: rows 10..19, row 10 is x = 10..19, row 19 only x = 10.
    for (int which = 0; which < 9; ++which) {
        zbuffer_clear();
        target t;
        draw(which, t.data(), {10, 10, -5, 0, 0, 255, 255, 255}, {20, 10, -5, 10, 0, 255, 255, 255},
             {10, 20, -5, 0, 10, 255, 255, 255}, tex.data(), 64, 64);
        EXPECT_EQ(t.row_extent(9).first, -1) << which;
        EXPECT_EQ(t.row_extent(10), std::make_pair(10, 19)) << which;
        EXPECT_EQ(t.row_extent(19), std::make_pair(10, 10)) << which;
        EXPECT_EQ(t.row_extent(20).first, -1) << which;
    }
    // Any order of the vertices gives the same pixels and depths.
    const std::array<tv, 3> tri = {{{13, 7, -40, 3, 60, 255, 0, 0}, {91, 33, -90, 63, 9, 0, 255, 0},
                                    {40, 80, -10, 20, 0, 0, 0, 255}}};
    for (int which = 0; which < 9; ++which) {
        // next_permutation visits all six orders only when it starts from the sorted one. The
        // first order supplies the reference image and depths for the other five.
        std::array<int, 3> order = {0, 1, 2};
        std::vector<uint32_t> first;
        std::vector<int32_t> first_depth;
        do {
            zbuffer_clear();
            target t(0x00445566);
            draw(which, t.data(), tri[order[0]], tri[order[1]], tri[order[2]], tex.data(), 64, 64);
            std::vector<int32_t> depth(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
            if (first.empty()) {
                first = t.copy();
                first_depth = depth;
                EXPECT_GT(t.written(0x00445566), 1000);
            } else {
                EXPECT_TRUE(first == t.copy()) << which;
                EXPECT_TRUE(first_depth == depth) << which;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
    // No height (or no width): nothing drawn.
    for (int which = 0; which < 9; ++which) {
        target t;
        draw(which, t.data(), {10, 10, -5, 0, 0, 9, 9, 9}, {50, 10, -5, 10, 0, 9, 9, 9}, {90, 10, -5, 0, 10, 9, 9, 9},
             tex.data(), 64, 64);
        draw(which, t.data(), {10, 10, -5, 0, 0, 9, 9, 9}, {10, 50, -5, 10, 0, 9, 9, 9}, {10, 90, -5, 0, 10, 9, 9, 9},
             tex.data(), 64, 64);
        EXPECT_EQ(t.written(), 0) << which;
    }
    // Equal depths: the later triangle shows.
    for (int which : {1, 5}) {
        zbuffer_clear();
        target t;
        draw(which, t.data(), {10, 10, -5, 0, 0, 0, 0, 0}, {60, 10, -5, 0, 0, 0, 0, 0}, {10, 60, -5, 0, 0, 0, 0, 0},
             tex.data(), 64, 64);
        draw(which, t.data(), {10, 10, -5, 9, 9, 0, 0, 0}, {60, 10, -5, 9, 9, 0, 0, 0}, {10, 60, -5, 9, 9, 0, 0, 0},
             tex.data(), 64, 64);
        uint32_t want = which == 1 ? tex[9 * 64 + 9] : 0u;
        if (which == 5) {
            uint32_t s = tex[9 * 64 + 9];
            want = ((((s >> 16) & 255) * 200 >> 8) << 16) | ((((s >> 8) & 255) * 128 >> 8) << 8) | ((s & 255) * 64 >> 8);
        }
        EXPECT_EQ(t.at(20, 20), want) << which;
    }
}

TEST_F(FillTexTest, ProcessorBuildsGiveTheSamePixels)
{
    fenced tex(64 * 32);
    for (size_t i = 0; i < tex.size(); ++i)
        tex[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    for (int which = 0; which < 9; ++which) {
        std::vector<uint32_t> images[2];
        std::vector<int32_t> depths[2];
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 draws one pixel at a time and pass 1 with the widest spans available. The
            // seed restarts in each pass, so both draw the same 1500 triangles.
            render_fill::fill_lanes = pass == 0 ? 1 : render_fill::fill_lanes_best();
            uint32_t seed = 7;
            auto rnd = [&](int lo, int hi) {
                // Unsigned arithmetic wraps by definition, which keeps the sequence repeatable.
                // The low 8 bits are dropped because they repeat after short periods in this kind
                // of generator. Both lo and hi can come up.
                seed = seed * 1103515245u + 12345u;
                return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
            };
            zbuffer_clear();
            target t(0x00102030);
            for (int k = 0; k < 1500; ++k) {
                // Centres may lie 20 pixels off the target, and every tenth triangle is larger, so
                // spans of many lengths occur, including cut ones.
                int cx = rnd(-20, W + 20), cy = rnd(-20, H + 20), s = k % 10 == 0 ? 150 : 25;
                auto v = [&] {
                    // Braces evaluate their elements from left to right, so the random numbers
                    // reach the fields in a fixed order. The texel ranges go past the 64 x 32
                    // texture on both sides to make the reads wrap.
                    return tv{cx + rnd(-s, s), cy + rnd(-s, s), rnd(-3000, -1), rnd(-100, 200), rnd(-50, 80),
                              rnd(0, 255), rnd(0, 255), rnd(0, 255)};
                };
                tv a = v(), b = v(), c = v();
                draw(which, t.data(), a, b, c, tex.data(), 64, 32);
            }
            images[pass] = t.copy();
            depths[pass].assign(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
        }
        // Restored before the comparisons, so later tests run at the usual width even if these
        // fail.
        render_fill::fill_lanes = render_fill::fill_lanes_best();
        EXPECT_TRUE(images[0] == images[1]) << which;
        EXPECT_TRUE(depths[0] == depths[1]) << which;
    }
}

} // namespace
