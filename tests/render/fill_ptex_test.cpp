#include "render/fill_ptex.h"
#include "render/fill_triangle.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace render_test;

namespace {

// Texel (x, y) = row in the green byte, column in the blue byte (256 x 256 at most).
void coordinate_texture(uint32_t* t, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[y * w + x] = (static_cast<uint32_t>(y & 255) << 8) | static_cast<uint32_t>(x & 255) | 0x01000000u;
}
int col_of(uint32_t p) { return static_cast<int>(p & 255); }
int row_of(uint32_t p) { return static_cast<int>((p >> 8) & 255); }

struct FillPtexTest : ::testing::Test {
    void SetUp() override { setup_show_renderer(); }
};

TEST_F(FillPtexTest, EqualDepthMatchesLinearTexturing)
{
    fenced tex(256 * 256);
    coordinate_texture(tex.data(), 256, 256);
    target t;
    // u = x - 20 and v = y - 20 at every point of the triangle.
    tri_ptex(t.data(), 20, 20, -3, 0, 0, 220, 20, -3, 200, 0, 20, 220, -3, 0, 200, tex.data(), 256, 256);
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p = t.at(x, y);
            if (!p)
                continue;
            ++n;
            // Sampled at the pixel centre: u = x + 0.5 - 20, truncated.
            ASSERT_LE(std::abs(col_of(p) - (x - 20)), 1) << x << "," << y;
            ASSERT_LE(std::abs(row_of(p) - (y - 20)), 1) << x << "," << y;
        }
    EXPECT_GT(n, 19000);
}

TEST_F(FillPtexTest, DegenerateTrianglesDrawNothing)
{
    fenced tex(256 * 256);
    coordinate_texture(tex.data(), 256, 256);
    struct row {
        float x0, y0, x1, y1, x2, y2;
    };
    const row rows[] = {
        {10, 10.1f, 200, 10.2f, 50, 10.4f},   // one pixel row
        {10, 10, 100, 100, 200, 200},         // zero area
        {40.2f, 10, 40.3f, 90, 40.1f, 200},   // one pixel column (trunc of x + 0.5)
    };
    for (const row& r : rows) {
        target t;
        tri_ptex(t.data(), r.x0, r.y0, -2, 0, 0, r.x1, r.y1, -5, 50, 0, r.x2, r.y2, -9, 0, 50, tex.data(), 256, 256);
        EXPECT_EQ(t.written(), 0) << r.x0;
    }
}

TEST_F(FillPtexTest, RowsStartAtTheFirstPixelCentreBelowTheTop)
{
    fenced tex(256 * 256);
    coordinate_texture(tex.data(), 256, 256);
    struct row {
        float top;
        int first_row;
    };
    for (row r : {row{10.2f, 10}, row{10.7f, 11}}) {
        target t;
        tri_ptex(t.data(), 10, r.top, -2, 0, 0, 100, r.top, -2, 50, 0, 10, 60, -2, 0, 50, tex.data(), 256, 256);
        EXPECT_EQ(t.row_extent(r.first_row - 1).first, -1) << r.top;
        EXPECT_GE(t.row_extent(r.first_row).first, 10) << r.top;
    }
}

TEST_F(FillPtexTest, TextureRepeatsEvery256Texels)
{
    fenced tex(256 * 256);
    coordinate_texture(tex.data(), 256, 256);
    target t;
    // u = X in the half-pixel-shifted space: pixel x samples u = x + 1.
    tri_ptex(t.data(), -0.5f, -0.5f, -1, 0, 0, 511.5f, -0.5f, -1, 512, 0, -0.5f, 300, -1, 0, 300.5f, tex.data(), 256,
             256);
    auto [first, last] = t.row_extent(0);
    ASSERT_EQ(first, 0);
    ASSERT_GE(last, 509);
    for (int x = 0; x + 256 <= last; ++x) {
        ASSERT_EQ(t.at(x, 0), t.at(x + 256, 0)) << x;
        ASSERT_EQ(col_of(t.at(x, 0)), (x + 1) & 255) << x;
    }
}

TEST_F(FillPtexTest, WideRowIsOneBlockAndARemainder)
{
    fenced tex(256 * 256);
    coordinate_texture(tex.data(), 256, 256);
    target t;
    // Shifted corners (8, 8), (520, 8), (8, 264) at depth -1 with u = (X - 8) / 2 and
    // v = (Y - 8) / 2: every quantity of the set-up is an exact binary fraction.
    // Row 113 runs from column 8 for 518 - 2 * 105 - 8 = 300 pixels.
    tri_ptex(t.data(), 7.5f, 7.5f, -1, 0, 0, 519.5f, 7.5f, -1, 256, 0, 7.5f, 263.5f, -1, 0, 128, tex.data(), 256,
             256);
    const int y = 113;
    auto [first, last] = t.row_extent(y);
    ASSERT_EQ(first, 8);
    ASSERT_EQ(last, 8 + 299);
    // Pixel k samples u = (k + 1) / 2 in 16.16: exact at pixel 0, at the block
    // start 256 (u' of the division, 128.5) and at the last pixel (150).
    EXPECT_EQ(col_of(t.at(8, y)), 0);
    EXPECT_EQ(col_of(t.at(8 + 256, y)), 128);
    EXPECT_EQ(col_of(t.at(8 + 299, y)), 150);
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(col_of(t.at(8 + k, y)), (k + 1) / 2) << k;
        ASSERT_EQ(row_of(t.at(8 + k, y)), 53) << k;
    }
    EXPECT_EQ(t.at(8 + 300, y), 0u);
}

TEST_F(FillPtexTest, RemainderStepIsTheExactQuotient)
{
    // The remainder step divides by the pixel count with a rounded-up reciprocal;
    // it must equal truncating integer division for every dividend.
    const int32_t special[] = {0, 1, -1, 255, -255, 256, INT32_MAX, INT32_MIN, INT32_MIN + 1, 65536 * 44, -65536 * 44};
    for (int n = 1; n < PTEX_BLOCK; ++n) {
        for (int32_t a : special)
            ASSERT_EQ(render_ptex::div_small(a, n), a / n) << a << " / " << n;
        uint32_t s = 12345u + static_cast<uint32_t>(n);
        for (int k = 0; k < 4000; ++k) {
            s = s * 1664525u + 1013904223u;
            int32_t a = static_cast<int32_t>(s);
            ASSERT_EQ(render_ptex::div_small(a, n), a / n) << a << " / " << n;
            int32_t m = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(n)); // multiples too
            ASSERT_EQ(render_ptex::div_small(m, n), m / n) << m << " / " << n;
        }
    }
}

TEST_F(FillPtexTest, ModulateAndBlend)
{
    fenced tex(256 * 256);
    for (size_t i = 0; i < tex.size(); ++i)
        tex[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF) | 0xEE000000u;
    target plain, mod, blended, both;
    const float v[15] = {20, 20, -2, 0, 0, 300, 40, -9, 200, 30, 60, 250, -4, 10, 180};
#define VERTS v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14]
    tri_ptex(plain.data(), VERTS, tex.data(), 256, 256);
    tri_ptexmod(mod.data(), VERTS, tex.data(), 256, 256, 128, 128, 128);
    tri_ptex_alpha(blended.data(), VERTS, tex.data(), 256, 256, 128);
    tri_ptexmod_alpha(both.data(), VERTS, tex.data(), 256, 256, 128, 128, 128, 128);
#undef VERTS
    auto half = [](uint32_t s) {
        return ((((s >> 16) & 255) * 128 >> 8) << 16) | ((((s >> 8) & 255) * 128 >> 8) << 8) | ((s & 255) * 128 >> 8);
    };
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p = plain.at(x, y);
            if (!p)
                continue;
            ++n;
            ASSERT_EQ(p >> 24, 0xEEu); // texels as they are
            ASSERT_EQ(mod.at(x, y), half(p));
            ASSERT_EQ(blended.at(x, y), half(p)); // alpha 128 over black
            ASSERT_EQ(both.at(x, y), half(half(p)));
        }
    EXPECT_GT(n, 5000);
}

// The triangle drawn with a small texture equals the same triangle with a
// 256 x 256 texture that tiles it: the small one wraps at its own size.
void expect_small_texture_wraps(int w, int h)
{
    fenced small(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            small[static_cast<size_t>(y) * w + x] = 0x010000u * static_cast<uint32_t>(y) + static_cast<uint32_t>(x) + 1;
    fenced tiled(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            tiled[static_cast<size_t>(y) * 256 + x] = small[static_cast<size_t>(y % h) * w + x % w];
    target a, b;
    tri_ptex(a.data(), 3, 5, -1, -40, -30, 500, 20, -7, 900, 10, 40, 280, -3, 20, 700, small.data(), w, h);
    tri_ptex(b.data(), 3, 5, -1, -40, -30, 500, 20, -7, 900, 10, 40, 280, -3, 20, 700, tiled.data(), 256, 256);
    EXPECT_GT(a.written(), 50000);
    EXPECT_TRUE(a.copy() == b.copy()) << w << " x " << h;
}

TEST_F(FillPtexTest, SmallTexturesAreReadInsideThemselves)
{
    expect_small_texture_wraps(64, 64);
    expect_small_texture_wraps(32, 32);
    expect_small_texture_wraps(256, 16);
    expect_small_texture_wraps(2, 512);
}

TEST_F(FillPtexTest, WideTextureUsesItsFirst256Columns)
{
    fenced tex(512 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            tex[static_cast<size_t>(y) * 512 + x] = static_cast<uint32_t>(x) + 1;
    target t;
    tri_ptex(t.data(), 3, 5, -1, 0, 0, 500, 20, -2, 1000, 10, 40, 280, -3, 20, 700, tex.data(), 512, 256);
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (uint32_t p = t.at(x, y)) {
                ++n;
                ASSERT_LE(p, 256u);
            }
    EXPECT_GT(n, 50000);
    // A height that is not a power of two: every row of the texture is read, none past it.
    fenced odd(64 * 100);
    for (size_t i = 0; i < odd.size(); ++i)
        odd[i] = static_cast<uint32_t>(i / 64) + 1;
    target o;
    tri_ptex(o.data(), 3, 5, -1, 0, 0, 500, 20, -2, 1000, 10, 40, 280, -3, 20, 700, odd.data(), 64, 100);
    uint32_t highest = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (uint32_t p = o.at(x, y)) {
                ASSERT_LE(p, 100u);
                highest = std::max(highest, p);
            }
    EXPECT_EQ(highest, 100u);
}

TEST_F(FillPtexTest, EveryRowOfATextureOfAnyHeightIsReadWhereTheWindowSays)
{
    expect_small_texture_wraps(256, 200);
    expect_small_texture_wraps(256, 192);
    expect_small_texture_wraps(256, 255);
    expect_small_texture_wraps(64, 100);
    expect_small_texture_wraps(128, 3);
    // One texture row across the whole triangle: rows inside the texture are
    // read as they are, rows of the window past its height wrap at the height.
    struct row_case {
        int height;
        float v;
        int row;
    };
    const row_case cases[] = {{200, 150.5f, 150}, {200, 199.5f, 199}, {200, 210.5f, 10}, {192, 191.5f, 191},
                              {192, 255.5f, 63},  {100, 99.5f, 99},   {100, 250.5f, 50}, {255, 254.5f, 254},
                              {200, 406.5f, 150}};
    for (const row_case& c : cases) {
        fenced tex(static_cast<size_t>(256) * c.height);
        coordinate_texture(tex.data(), 256, c.height);
        target t;
        tri_ptex(t.data(), 10, 10, -2, 0, c.v, 300, 20, -3, 200, c.v, 40, 200, -5, 30, c.v, tex.data(), 256,
                 c.height);
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (uint32_t p = t.at(x, y)) {
                    ++n;
                    ASSERT_EQ(row_of(p), c.row) << "height " << c.height << ", v " << c.v;
                }
        EXPECT_GT(n, 10000) << c.height;
    }
}

TEST_F(FillPtexTest, MissingTextureAndWildInputDrawNothing)
{
    fenced tex(256 * 256);
    target t;
    tri_ptex(t.data(), 10, 10, -1, 0, 0, 90, 10, -1, 0, 0, 10, 90, -1, 0, 0, nullptr, 256, 256);
    tri_ptex(t.data(), 10, 10, -1, 0, 0, 90, 10, -1, 0, 0, 10, 90, -1, 0, 0, tex.data(), 256, 0);
    tri_ptex(t.data(), 10, NAN, -1, 0, 0, 90, 10, -1, 0, 0, 10, 90, -1, 0, 0, tex.data(), 256, 256);
    tri_ptex(t.data(), -1e30f, 10, -1, 0, 0, 90, 10, -1, 0, 0, 10, 90, -1, 0, 0, tex.data(), 256, 256);
    EXPECT_EQ(t.written(), 0);
    // Off the target but within reach: cut to it, and z = 0 gives no crash either.
    tri_ptex(t.data(), -300, -200, -1, 0, 0, 900, 10, -1, 0, 0, 10, 900, 0, 0, 0, tex.data(), 256, 256);
}

TEST_F(FillPtexTest, ProcessorBuildsGiveTheSamePixels)
{
    fenced tex(256 * 256);
    for (size_t i = 0; i < tex.size(); ++i)
        tex[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    std::vector<uint32_t> images[2];
    for (int pass = 0; pass < 2; ++pass) {
        render_fill::fill_lanes = pass == 0 ? 1 : render_fill::fill_lanes_best();
        uint32_t seed = 5;
        auto rnd = [&](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        target t;
        for (int k = 0; k < 1500; ++k) {
            float cx = rnd(0, W), cy = rnd(0, H), s = k % 10 == 0 ? 300.0f : 30.0f;
            float v[15];
            for (int i = 0; i < 3; ++i) {
                v[i * 5 + 0] = cx + rnd(-s, s);
                v[i * 5 + 1] = cy + rnd(-s, s);
                v[i * 5 + 2] = rnd(-900, -1);
                v[i * 5 + 3] = rnd(-300, 600);
                v[i * 5 + 4] = rnd(-300, 600);
            }
            tri_ptexmod_alpha(t.data(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                              v[13], v[14], tex.data(), 256, 256, 250, 200, 150, k % 257);
        }
        images[pass] = t.copy();
    }
    render_fill::fill_lanes = render_fill::fill_lanes_best();
    EXPECT_TRUE(images[0] == images[1]);
}

} // namespace
