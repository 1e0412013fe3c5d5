#include "render/fill_flat.h"
#include "render/fill_triangle.h"
#include "render_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace render_test;

namespace {

struct FillFlatTest : ::testing::Test {
    void SetUp() override { setup_show_renderer(); }
};

// One vertex of every member: position, depth, colour.
struct fv {
    int x, y, z, r, g, b;
};

// Draws with the member `which` (0..7 in the order flat, flat_z, flat_alpha,
// flat_z_alpha, gouraud, gouraud_z, gouraud_alpha, gouraud_z_alpha).
void draw(int which, uint32_t* px, const fv& a, const fv& b, const fv& c, uint32_t colour = 0x102030,
          int alpha = 256)
{
    switch (which) {
    case 0: tri_flat(px, a.x, a.y, b.x, b.y, c.x, c.y, colour); break;
    case 1: tri_flat_z(px, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, colour); break;
    case 2: tri_flat_alpha(px, a.x, a.y, b.x, b.y, c.x, c.y, colour, alpha); break;
    case 3: tri_flat_z_alpha(px, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, colour, alpha); break;
    case 4: tri_gouraud(px, a.x, a.y, a.r, a.g, a.b, b.x, b.y, b.r, b.g, b.b, c.x, c.y, c.r, c.g, c.b); break;
    case 5:
        tri_gouraud_z(px, a.x, a.y, a.z, a.r, a.g, a.b, b.x, b.y, b.z, b.r, b.g, b.b, c.x, c.y, c.z, c.r, c.g, c.b);
        break;
    case 6:
        tri_gouraud_alpha(px, a.x, a.y, a.r, a.g, a.b, b.x, b.y, b.r, b.g, b.b, c.x, c.y, c.r, c.g, c.b, alpha);
        break;
    default:
        tri_gouraud_z_alpha(px, a.x, a.y, a.z, a.r, a.g, a.b, b.x, b.y, b.z, b.r, b.g, b.b, c.x, c.y, c.z, c.r, c.g,
                            c.b, alpha);
        break;
    }
}

TEST_F(FillFlatTest, RowCoverage)
{
    // Row extents by hand: the bottom row and the pixel at xr are never drawn.
    struct row {
        fv a, b, c;
        int y;
        int first, last; // -1 -1: nothing on this row
    };
    const fv p10{10, 10, -5, 9, 9, 9}, p20{20, 10, -5, 9, 9, 9}, q20{10, 20, -5, 9, 9, 9};
    const row rows[] = {
        {p10, p20, q20, 9, -1, -1},
        {p10, p20, q20, 10, 10, 19},
        {p10, p20, q20, 15, 10, 14},
        {p10, p20, q20, 19, 10, 10},
        {p10, p20, q20, 20, -1, -1},
        // Apex on top: rows 30..39; row 30 has zero width, row 35 half the base.
        {{50, 30, -5, 9, 9, 9}, {40, 40, -5, 9, 9, 9}, {60, 40, -5, 9, 9, 9}, 30, -1, -1},
        {{50, 30, -5, 9, 9, 9}, {40, 40, -5, 9, 9, 9}, {60, 40, -5, 9, 9, 9}, 35, 45, 54},
        {{50, 30, -5, 9, 9, 9}, {40, 40, -5, 9, 9, 9}, {60, 40, -5, 9, 9, 9}, 39, 41, 58},
        {{50, 30, -5, 9, 9, 9}, {40, 40, -5, 9, 9, 9}, {60, 40, -5, 9, 9, 9}, 40, -1, -1},
        // Middle vertex on the left: the lower part restarts exactly at it.
        {{100, 50, -5, 9, 9, 9}, {90, 55, -5, 9, 9, 9}, {110, 60, -5, 9, 9, 9}, 55, 90, 104},
    };
    for (int which = 0; which < 8; ++which)
        for (const row& r : rows) {
            zbuffer_clear();
            target t;
            draw(which, t.data(), r.a, r.b, r.c, 0xFFFFFF);
            auto [first, last] = t.row_extent(r.y);
            EXPECT_EQ(first, r.first) << "member " << which << " row " << r.y;
            EXPECT_EQ(last, r.last) << "member " << which << " row " << r.y;
        }
}

TEST_F(FillFlatTest, VertexOrderDoesNotMatter)
{
    const std::array<fv, 3> tris[] = {
        {{{13, 7, -40, 255, 0, 0}, {91, 33, -90, 0, 255, 0}, {40, 80, -10, 0, 0, 255}}},
        {{{200, 100, -5, 10, 20, 30}, {150, 180, -500, 200, 100, 0}, {260, 181, -50, 0, 90, 255}}},
        {{{5, 5, -1, 1, 2, 3}, {300, 6, -2000, 250, 250, 250}, {6, 280, -7, 128, 64, 32}}},
    };
    for (int which = 0; which < 8; ++which)
        for (const auto& tri : tris) {
            std::array<int, 3> order = {0, 1, 2};
            std::vector<uint32_t> first_image;
            std::vector<int32_t> first_depth;
            do {
                zbuffer_clear();
                target t(0x445566);
                draw(which, t.data(), tri[order[0]], tri[order[1]], tri[order[2]], 0x8090A0, 100);
                std::vector<int32_t> depth(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
                if (first_image.empty()) {
                    first_image = t.copy();
                    first_depth = depth;
                    EXPECT_GT(t.written(0x445566), 100);
                } else {
                    EXPECT_TRUE(first_image == t.copy()) << "member " << which;
                    EXPECT_TRUE(first_depth == depth) << "member " << which;
                }
            } while (std::next_permutation(order.begin(), order.end()));
        }
}

TEST_F(FillFlatTest, DegenerateTrianglesDrawNothing)
{
    struct row {
        fv a, b, c;
        bool drawn;
    };
    const row rows[] = {
        {{10, 10, -1, 9, 9, 9}, {50, 10, -1, 9, 9, 9}, {90, 10, -1, 9, 9, 9}, false}, // one row
        {{10, 10, -1, 9, 9, 9}, {10, 50, -1, 9, 9, 9}, {10, 90, -1, 9, 9, 9}, false}, // one column
        {{1, 10, -1, 9, 9, 9}, {1, 10, -1, 9, 9, 9}, {1, 40, -1, 9, 9, 9}, false},    // top pair and bottom at x = 1
        {{1, 10, -1, 9, 9, 9}, {1, 10, -1, 9, 9, 9}, {30, 40, -1, 9, 9, 9}, false},   // two equal points: zero area
        {{1, 10, -1, 9, 9, 9}, {1, 20, -1, 9, 9, 9}, {30, 40, -1, 9, 9, 9}, true},    // bottom elsewhere
        {{7, 7, -1, 9, 9, 9}, {7, 7, -1, 9, 9, 9}, {7, 7, -1, 9, 9, 9}, false},       // a point
    };
    for (int which = 0; which < 8; ++which)
        for (const row& r : rows) {
            zbuffer_clear();
            target t;
            draw(which, t.data(), r.a, r.b, r.c, 0xFFFFFF);
            EXPECT_EQ(t.written() > 0, r.drawn) << "member " << which << " at " << r.c.x << "," << r.c.y;
            if (!r.drawn && (which % 2)) { // depth members leave the depth buffer alone too
                EXPECT_EQ(depth_at(r.a.x, r.a.y), INT32_MIN);
            }
        }
}

TEST_F(FillFlatTest, DepthTestTiesGoToTheLaterTriangle)
{
    const fv a{20, 20, -100, 9, 9, 9}, b{80, 20, -100, 9, 9, 9}, c{20, 80, -100, 9, 9, 9};
    const fv far_a{20, 20, -200, 9, 9, 9}, far_b{80, 20, -200, 9, 9, 9}, far_c{20, 80, -200, 9, 9, 9};
    for (int which : {1, 3, 5, 7}) {
        zbuffer_clear();
        target t;
        draw(which, t.data(), a, b, c, 0x111111);
        draw(which, t.data(), a, b, c, 0x222222);
        if (which < 4) {
            EXPECT_EQ(t.at(30, 30), 0x222222u) << which;
        }
        EXPECT_EQ(depth_at(30, 30), -100 * 256);

        // Nearer (-100) hides farther (-200) in both orders.
        for (int order = 0; order < 2; ++order) {
            zbuffer_clear();
            target u;
            if (order == 0) {
                draw(which, u.data(), a, b, c, 0x0000FF);
                draw(which, u.data(), far_a, far_b, far_c, 0xFF0000);
            } else {
                draw(which, u.data(), far_a, far_b, far_c, 0xFF0000);
                draw(which, u.data(), a, b, c, 0x0000FF);
            }
            if (which == 1) {
                EXPECT_EQ(u.at(30, 30), 0x0000FFu);
            }
            EXPECT_EQ(depth_at(30, 30), -100 * 256) << which << " order " << order;
        }
    }
}

TEST_F(FillFlatTest, DepthIsInterpolatedIn24_8)
{
    zbuffer_clear();
    target t;
    // Depth -10 at x = 10 to -20 at x = 30 along row 10: step (-10 << 8) / 20 = -128 per pixel.
    tri_flat_z(t.data(), 10, 10, -10, 30, 10, -20, 10, 40, -10, 0xFFFFFF);
    EXPECT_EQ(depth_at(10, 10), -2560);
    EXPECT_EQ(depth_at(11, 10), -2560 - 128);
    EXPECT_EQ(depth_at(29, 10), -2560 - 19 * 128);
}

TEST_F(FillFlatTest, GouraudStaysInRangeWithZeroTopByte)
{
    for (int which : {4, 5}) {
        zbuffer_clear();
        target t(0x77777777u);
        draw(which, t.data(), {30, 10, -1, 255, 0, 0}, {200, 60, -1, 0, 255, 0}, {60, 250, -1, 0, 0, 255});
        int drawn = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t p = t.at(x, y);
                if (p == 0x77777777u)
                    continue;
                ++drawn;
                ASSERT_EQ(p >> 24, 0u) << x << "," << y;
                // Channels sum to about 255: each is a convex share of one corner.
                int sum = static_cast<int>((p >> 16) & 255) + static_cast<int>((p >> 8) & 255) + static_cast<int>(p & 255);
                ASSERT_LE(sum, 255);
                ASSERT_GE(sum, 250);
            }
        EXPECT_GT(drawn, 1000);
    }
    // Exact colours at the start of a span: the integer part of each 16.16 channel.
    target t;
    tri_gouraud(t.data(), 10, 10, 200, 100, 50, 20, 10, 0, 0, 0, 10, 20, 200, 100, 50);
    EXPECT_EQ(t.at(10, 10), rgb(200, 100, 50));
    // Along row 10 red falls by (0 - 200 << 16) / 10 per pixel: 20 exactly.
    EXPECT_EQ(t.at(11, 10), rgb(180, 90, 45));
}

TEST_F(FillFlatTest, AlphaBlend)
{
    const fv a{10, 10, -1, 255, 128, 64}, b{40, 10, -1, 255, 128, 64}, c{10, 40, -1, 255, 128, 64};
    for (int which : {2, 3, 6, 7}) {
        zbuffer_clear();
        target t; // black
        draw(which, t.data(), a, b, c, rgb(255, 128, 64), 128);
        EXPECT_EQ(t.at(12, 12), rgb(127, 64, 32)) << which;
    }
    // Over white the arithmetic shift rounds the negative difference down.
    target w(0xFFFFFF);
    tri_flat_alpha(w.data(), 10, 10, 40, 10, 10, 40, 0x000000, 128);
    EXPECT_EQ(w.at(12, 12), rgb(127, 127, 127));
    // alpha 256 reproduces the colour and clears the top byte; alpha 0 keeps the target.
    target o(0xFF123456u);
    tri_flat_alpha(o.data(), 10, 10, 40, 10, 10, 40, 0xFFABCDEFu, 256);
    EXPECT_EQ(o.at(12, 12), 0x00ABCDEFu);
    tri_flat_alpha(o.data(), 50, 10, 80, 10, 50, 40, 0xABCDEF, 0);
    EXPECT_EQ(o.at(52, 12), 0x00123456u); // recomposed: top byte 0
    // Depth members still write the depth at alpha 0.
    zbuffer_clear();
    target z(0x00445566);
    tri_flat_z_alpha(z.data(), 10, 10, -7, 40, 10, -7, 10, 40, -7, 0xFFFFFF, 0);
    EXPECT_EQ(z.at(12, 12), 0x445566u);
    EXPECT_EQ(depth_at(12, 12), -7 * 256);
}

TEST_F(FillFlatTest, OffTargetVerticesAreCutToTheTarget)
{
    // Outside the clipped contract rows and spans are cut to the target; what
    // remains is exactly the window of the same triangle drawn in a roomy frame.
    const fv a{-100, -50, -3, 255, 0, 0}, b{700, 10, -90, 0, 255, 0}, c{100, 400, -40, 0, 0, 255};
    for (int which = 0; which < 8; ++which) {
        setup_show_renderer();
        target t;
        draw(which, t.data(), a, b, c, 0xFFFFFF, 200);
        std::vector<uint32_t> small = t.copy();
        EXPECT_GT(t.written(), 50000);

        const int BW = 1024, BH = 1024, DX = 300, DY = 200;
        ASSERT_EQ(render_init(BW, BH), 0);
        zbuffer_clear();
        std::vector<uint32_t> big(static_cast<size_t>(BW) * BH, 0);
        auto shift = [&](fv v) { v.x += DX; v.y += DY; return v; };
        draw(which, big.data(), shift(a), shift(b), shift(c), 0xFFFFFF, 200);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(small[static_cast<size_t>(y) * W + x], big[static_cast<size_t>(y + DY) * BW + x + DX])
                    << "member " << which << " at " << x << "," << y;
    }
    setup_show_renderer();
    target v;
    tri_flat(v.data(), -20000, 0, 100, 100, 0, 200, 0xFFFFFF); // beyond the 16.16 range: refused
    EXPECT_EQ(v.written(), 0);
}

TEST_F(FillFlatTest, WideSpansEqualThePlainLoop)
{
    // The same seeded triangles, overlapping and partly off the target, drawn
    // with 8- and 4-pixel spans (as far as this processor runs them) and with
    // the plain per-pixel loop: small ones of a few pixels to a few tens (most
    // of a scene's), slivers one pixel wide, large ones, and ones far larger
    // than the target, cut on every side. Rows of a multiple of 8 pixels, of 4
    // but not 8, and of an odd length (the wide builds fall back to narrower
    // steps), on targets whose last pixel ends at an inaccessible page.
    std::vector<int> widths = {1, 4};
    if (render_fill::fill_lanes_best() == 8)
        widths.push_back(8);
    const struct {
        int w, h;
    } frames[] = {{W, H}, {300, 200}, {301, 97}};
    for (const auto& frame : frames)
        for (int which = 0; which < 8; ++which) {
            std::vector<uint32_t> images[3];
            std::vector<int32_t> depths[3];
            ASSERT_EQ(render_init(frame.w, frame.h), 0);
            for (size_t pass = 0; pass < widths.size(); ++pass) {
                render_fill::fill_lanes = widths[pass];
                uint32_t seed = 99;
                auto rnd = [&](int lo, int hi) {
                    seed = seed * 1103515245u + 12345u;
                    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
                };
                zbuffer_clear();
                fenced t(static_cast<size_t>(frame.w) * frame.h, 0x00302010);
                const int sizes[] = {200, 3, 6, 12, 25, 40, 1500, 25, 8, 0}; // 0: a sliver
                for (int k = 0; k < 4000; ++k) {
                    int cx = rnd(-20, frame.w + 20), cy = rnd(-20, frame.h + 20), s = sizes[k % 10];
                    auto v = [&] {
                        return fv{cx + rnd(-s, s), cy + rnd(-s, s), rnd(-3000, -1), rnd(0, 255), rnd(0, 255), rnd(0, 255)};
                    };
                    fv a, b, c;
                    if (s == 0) { // b and c one column apart, far from a
                        a = fv{cx, cy, rnd(-3000, -1), rnd(0, 255), rnd(0, 255), rnd(0, 255)};
                        b = fv{cx + rnd(-60, 60), cy + rnd(-60, 60), rnd(-3000, -1), rnd(0, 255), rnd(0, 255), rnd(0, 255)};
                        c = b;
                        c.x += 1;
                        c.z = rnd(-3000, -1);
                    } else {
                        a = v();
                        b = v();
                        c = v();
                    }
                    draw(which, t.data(), a, b, c, static_cast<uint32_t>(rnd(0, 0xFFFFFF)), rnd(0, 256));
                }
                images[pass].assign(t.data(), t.data() + t.size());
                depths[pass].assign(render_ctx.zbuffer, render_ctx.zbuffer + render_ctx.pixel_count);
            }
            render_fill::fill_lanes = render_fill::fill_lanes_best();
            for (size_t pass = 1; pass < widths.size(); ++pass) {
                const std::string name = std::to_string(frame.w) + "x" + std::to_string(frame.h) + "_lanes" +
                                         std::to_string(widths[pass]) + "_member_" + std::to_string(which);
                EXPECT_TRUE(images_equal(images[pass].data(), images[0].data(), frame.w, frame.h, name)) << name;
                EXPECT_TRUE(depths[pass] == depths[0]) << name;
            }
        }
    setup_show_renderer();
}

} // namespace
