// The primitives against hand-checked pixels, and against plain reference loops
// written straight from the algorithm (every step walked, every pixel tested) on
// seeded random cases reaching far beyond the viewport.
#include "classic/primitives.h"

#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int W = 512, H = 288;
// Differs from every line and flat fill colour used below, so a pixel left undrawn cannot pass for
// a drawn one.
constexpr uint32_t BG = 0x00102030;

// The code under test draws into frame and the reference loops into expected. Both start as the
// same background before each test, so comparing the whole images also catches stray pixels.
struct ClassicPrimitives : ::testing::Test {
    std::vector<uint32_t> frame, expected;
    void SetUp() override
    {
        gtex_init_tables();
        frame.assign(W * H, BG);
        expected.assign(W * H, BG);
    }
    // Rows are stored one after another, 512 pixels each; there is no range check, so x and y must
    // lie inside the frame.
    uint32_t at(int x, int y) const { return frame[y * W + x]; }
    void plot(std::vector<uint32_t>& p, int x, int y, uint32_t c)
    {
        // This test is the reference's only clipping, which lets its loops walk far outside the
        // frame without writing there.
        if (in_viewport(x, y))
            p[y * W + x] = c;
    }

    // reference: the Bresenham loop as written, every step plotted through the test
    void ref_line(int x0, int y0, int x1, int y1, uint32_t c)
    {
        // A difference of 0 counts as a positive step, which is why a line of zero length moves
        // right and not left.
        int dx = x1 - x0, dy = y1 - y0, sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
        int ax = std::abs(dx), ay = std::abs(dy), err = 0, x = x0, y = y0;
        // The comparison is strict, so exact diagonals and single points take the other branch.
        if (ax > ay) {
            // Plots ax pixels, so the end point itself is left out.
            for (int k = 0; k < ax; ++k) {
                // The error grows before the pixel is plotted, so a sideways step can come ahead
                // of the first pixel. With ax = 4 and ay = 1 it reaches 4 on the fourth pixel,
                // which already lies on the next row.
                err += ay;
                if (err >= ax) {
                    y += sy;
                    err -= ax;
                }
                plot(expected, x, y, c);
                x += sx;
            }
        } else {
            // At least one step, so a point still draws a pixel. With ax = ay = 0 the test 0 >= 0
            // holds and x moves first: (20, 20) to (20, 20) plots (21, 20).
            int n = std::max(ay, 1);
            for (int k = 0; k < n; ++k) {
                err += ax;
                if (err >= ay) {
                    x += sx;
                    err -= ay;
                }
                plot(expected, x, y, c);
                y += sy;
            }
        }
    }

    // reference: both fillers in 32-bit 16.16 with every row and pixel walked
    void ref_triangle(int x[3], int y[3], int u[3], int v[3], const uint32_t* tex, uint32_t c)
    {
        // Position and texel coordinates of a corner move together. The array parameters are
        // pointers, so the sort reorders the caller's corners; the tests call the filler first, so
        // that it receives them unsorted.
        auto sw = [&](int i, int j) {
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
            std::swap(u[i], u[j]);
            std::swap(v[i], v[j]);
        };
        // Three compares put the corners in order of y: the first two bring the topmost to index
        // 0, the last orders the other two.
        if (y[1] < y[0])
            sw(0, 1);
        if (y[2] < y[0])
            sw(0, 2);
        if (y[2] < y[1])
            sw(1, 2);
        // An edge within one row gets slope 0 instead of a division by zero; it covers no rows, so
        // the value is not used. Differences must stay within -32768..32767 for the shift to fit
        // 32 bits; the widest corners compared with this loop are 24000 apart.
        auto slope = [&](int a, int b, const int* q) { return y[b] == y[a] ? 0 : ((q[b] - q[a]) << 16) / (y[b] - y[a]); };
        int ex[2], eu[2], ev[2], dx[2], du[2], dv[2];
        auto start = [&](int e, int a, int b) {
            ex[e] = x[a] << 16;
            eu[e] = u[a] << 16;
            ev[e] = v[a] << 16;
            dx[e] = slope(a, b, x);
            du[e] = slope(a, b, u);
            dv[e] = slope(a, b, v);
        };
        // Edge 0 follows the two shorter edges in turn, edge 1 the long one from top to bottom.
        start(0, 0, 1);
        start(1, 0, 2);
        for (int part = 0; part < 2; ++part) {
            int ya = part ? y[1] : y[0], yb = part ? y[2] : y[1];
            // Only edge 0 starts afresh at the middle corner; edge 1 carries its running values on
            // into the lower part.
            if (part)
                start(0, 1, 2);
            // The row of the lower corner is left out, so the middle row is drawn once, by the
            // second part.
            for (int yy = ya; yy < yb; ++yy) {
                // Left and right are decided anew on each row from the current positions, so the
                // middle corner may lie on either side.
                int l = ex[0] < ex[1] ? 0 : 1, r = 1 - l;
                int xl = ex[l] >> 16, xr = ex[r] >> 16, width = xr - xl;
                // The texel step is worked out per row from the whole pixel width; an empty span
                // would otherwise divide by zero.
                int su = width > 0 ? (eu[r] - eu[l]) / width : 0;
                int sv = width > 0 ? (ev[r] - ev[l]) / width : 0;
                int uu = eu[l], vv = ev[l];
                for (int xx = xl; xx < xr; ++xx) {
                    // v picks the row and u the column, each wrapped to 0..255: 300 becomes 44 and
                    // -40 becomes 216.
                    uint32_t colour = tex ? tex[((vv >> 16) & 255) * 256 + ((uu >> 16) & 255)] : c;
                    plot(expected, xx, yy, colour);
                    // Advances for clipped pixels too, so the first visible pixel gets the texel
                    // that belongs to its column.
                    uu += su;
                    vv += sv;
                }
                for (int e = 0; e < 2; ++e) {
                    ex[e] += dx[e];
                    eu[e] += du[e];
                    ev[e] += dv[e];
                }
            }
        }
    }
};

TEST_F(ClassicPrimitives, ViewportExcludesColumnZeroAndRowZero)
{
    // Each case is x, y and the expected answer: columns 1 to 511 and rows 1 to 287 are inside.
    const int cases[][3] = {{0, 5, 0}, {5, 0, 0}, {1, 1, 1}, {511, 287, 1}, {512, 5, 0}, {5, 288, 0}, {-1, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(in_viewport(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST_F(ClassicPrimitives, LineEndsAndSteps)
{
    draw_line(frame.data(), 10, 10, 14, 10, 1); // x = 10..13
    draw_line(frame.data(), 20, 20, 20, 20, 2); // one pixel at (21, 20)
    draw_line(frame.data(), 30, 30, 33, 33, 3); // diagonal starts beside its start
    draw_line(frame.data(), 50, 40, 45, 40, 4); // leftwards: 50 down to 46
    for (int x = 10; x <= 13; ++x)
        expected[10 * W + x] = 1;
    expected[20 * W + 21] = 2;
    for (int k = 0; k < 3; ++k)
        expected[(30 + k) * W + 31 + k] = 3;
    for (int x = 46; x <= 50; ++x)
        expected[40 * W + x] = 4;
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_line_ends"));
}

TEST_F(ClassicPrimitives, LineMatchesTheFullLoop)
{
    std::srand(11);
    for (int n = 0; n < 3000; ++n) {
        int x0 = std::rand() % 3000 - 1200, y0 = std::rand() % 2000 - 800;
        int x1 = std::rand() % 3000 - 1200, y1 = std::rand() % 2000 - 800;
        // Starts within x = -10..519 and y = -10..299 and runs at most 20 pixels each way, so many
        // of these cross a border.
        if (n % 3 == 0) { // short ones near the borders
            x0 = std::rand() % 530 - 10;
            y0 = std::rand() % 310 - 10;
            x1 = x0 + std::rand() % 41 - 20;
            y1 = y0 + std::rand() % 41 - 20;
        }
        uint32_t c = static_cast<uint32_t>(n + 1);
        draw_line(frame.data(), x0, y0, x1, y1, c);
        ref_line(x0, y0, x1, y1, c);
    }
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_line_random"));
}

TEST_F(ClassicPrimitives, LineFromFarAwayIsCheapAndExact)
{
    // The x difference of 4000000000 does not fit a 32-bit int, so ref_line cannot serve here. The
    // single step in y comes only at the very end of the line, so the visible part stays on row
    // 100.
    draw_line(frame.data(), -2000000000, 100, 2000000000, 101, 7);
    for (int x = 1; x < 512; ++x)
        ASSERT_EQ(at(x, 100), 7u) << x;
    EXPECT_EQ(at(0, 100), BG);
}

TEST_F(ClassicPrimitives, FlatTriangleRowsAndClip)
{
    fill_flat_triangle(frame.data(), 0, 10, 10, 10, 0, 20, 5);
    // row 10 covers x = 0..9, clipped to 1..9; the left edge stays at 0, the right
    // edge moves in by one per row; row 20 is not drawn
    for (int y = 10; y < 20; ++y)
        for (int x = 1; x < 10 - (y - 10); ++x)
            expected[y * W + x] = 5;
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_flat_rows"));
}

TEST_F(ClassicPrimitives, TrianglesMatchTheFullLoop)
{
    std::vector<uint32_t> tex(256 * 256);
    // The odd multiplier gives all 65536 texels different values, so a wrong texel shows up as a
    // wrong colour.
    for (int i = 0; i < 256 * 256; ++i)
        tex[i] = static_cast<uint32_t>(i * 2654435761u);
    std::srand(5);
    for (int n = 0; n < 1500; ++n) {
        const bool textured = n % 2 == 1;
        int x[3], y[3], u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            // Together with the parity of n this gives flat and textured triangles in both sizes:
            // n % 4 = 0 is small and flat, 3 is large and textured.
            bool small = n % 4 < 2;
            x[k] = small ? std::rand() % 600 - 40 : std::rand() % 8000 - 4000;
            y[k] = small ? std::rand() % 360 - 40 : std::rand() % 6000 - 3000;
            u[k] = std::rand() % 1024 - 384;
            v[k] = std::rand() % 1024 - 384;
        }
        uint32_t c = static_cast<uint32_t>(n * 77 + 1);
        if (textured)
            fill_textured_triangle(frame.data(), tex.data(), x[0], y[0], x[1], y[1], x[2], y[2], u[0], v[0],
                                   u[1], v[1], u[2], v[2]);
        else
            fill_flat_triangle(frame.data(), x[0], y[0], x[1], y[1], x[2], y[2], c);
        ref_triangle(x, y, u, v, textured ? tex.data() : nullptr, c);
        // The triangles pile up in one frame and are compared after each hundred; the last check,
        // at n = 1499, covers the final batch.
        if (n % 100 == 99) {
            ASSERT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_triangles_random")) << n;
        }
    }
}

TEST_F(ClassicPrimitives, TrianglesAtTheViewportBordersMatchTheFullLoop)
{
    // Corners on, just inside and just outside the first and last drawn row and
    // column, slivers, single pixels and corners far away: the filler's early
    // outs must agree with walking every row.
    std::vector<uint32_t> tex(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        tex[i] = static_cast<uint32_t>(i * 2654435761u);
    // Each entry holds x and y of the three corners.
    const int table[][6] = {
        {0, 10, 1, 10, 1, 30},       {1, 10, 2, 10, 1, 30},       {-50, 5, 1, 40, 2, 80},
        {-50, 5, 0, 40, 1, 80},      {511, 10, 512, 20, 530, 30}, {512, 10, 513, 20, 530, 30},
        {500, 10, 511, 20, 512, 30}, {10, -20, 40, 0, 20, 1},     {10, -20, 40, 0, 20, 2},
        {10, 287, 40, 288, 20, 300}, {10, 288, 40, 290, 20, 300}, {10, 286, 40, 287, 20, 288},
        {5, 5, 6, 5, 5, 6},          {5, 5, 5, 5, 5, 5},          {100, 0, 101, 300, 100, 300},
        {-3000, -2000, 4000, 150, -3000, 2500}, {-12000, 100, 12000, 101, 0, 140},
        {300, -12000, 301, 12000, 299, 100},    {2, 1, 9000, 287, 1, 287},
    };
    int n = 0;
    for (const auto& t : table) {
        for (int k = 0; k < 2; ++k) {
            int x[3] = {t[0], t[2], t[4]}, y[3] = {t[1], t[3], t[5]};
            int u[3] = {3, 300, -40}, v[3] = {-7, 90, 500};
            // Counts flat and textured fills together, so the number in a failure message leads
            // back to its entry: odd is flat, even is textured.
            const uint32_t c = static_cast<uint32_t>(++n);
            if (k == 1)
                fill_textured_triangle(frame.data(), tex.data(), x[0], y[0], x[1], y[1], x[2], y[2], u[0], v[0],
                                       u[1], v[1], u[2], v[2]);
            else
                fill_flat_triangle(frame.data(), x[0], y[0], x[1], y[1], x[2], y[2], c);
            ref_triangle(x, y, u, v, k == 1 ? tex.data() : nullptr, c);
            ASSERT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_triangles_borders")) << n;
        }
    }
}

TEST_F(ClassicPrimitives, WideAndNarrowFixedPointDrawTheSameTexels)
{
    // Texel coordinates moved on by a multiple of 256 name the same texels; moved
    // past +-16384 they take the filler's 64-bit values instead of the 32-bit
    // ones, and the picture must not change. Corners at the bound and beyond it
    // take part too.
    std::vector<uint32_t> tex(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        tex[i] = static_cast<uint32_t>(i * 2654435761u);
    std::vector<uint32_t> narrow(W * H, BG), wide(W * H, BG);
    std::srand(21);
    for (int n = 0; n < 600; ++n) {
        int x[3], y[3], u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            // Every third triangle spreads widely in x and every fifth in y; the others stay
            // around the viewport.
            x[k] = n % 3 == 0 ? std::rand() % 32767 - 16384 : std::rand() % 600 - 40;
            y[k] = n % 5 == 0 ? std::rand() % 32767 - 16384 : std::rand() % 360 - 40;
            u[k] = std::rand() % 2048 - 1024;
            v[k] = std::rand() % 2048 - 1024;
        }
        // 16384, 16640 or 16896, all multiples of 256. With u in -1024..1023 the smallest shift
        // gives 15360..17407, on both sides of the bound.
        const int shift = 256 * (64 + n % 3);
        fill_textured_triangle(narrow.data(), tex.data(), x[0], y[0], x[1], y[1], x[2], y[2], u[0], v[0], u[1], v[1],
                               u[2], v[2]);
        // u moves up and v down, so both signs of the bound are reached, while the differences
        // between corners stay the same.
        fill_textured_triangle(wide.data(), tex.data(), x[0], y[0], x[1], y[1], x[2], y[2], u[0] + shift,
                               v[0] - shift, u[1] + shift, v[1] - shift, u[2] + shift, v[2] - shift);
        if (n % 50 == 49) {
            ASSERT_TRUE(images_equal(wide.data(), narrow.data(), W, H, "classic_wide_narrow")) << n;
        }
    }
}

TEST_F(ClassicPrimitives, TexelCoordinatesWrapEvery256)
{
    std::vector<uint32_t> tex(256 * 256, 0);
    tex[0] = 0xAA;         // texel (0, 0)
    tex[3 * 256 + 1] = 0xBB; // column 1, row 3
    // a one-row span from x = 100 to 104 with u and v constant
    fill_textured_triangle(frame.data(), tex.data(), 100, 50, 104, 50, 100, 51, 256, 0, 256, 0, 256, 0);
    // 257 wraps to column 1 and 259 to row 3.
    fill_textured_triangle(frame.data(), tex.data(), 100, 60, 104, 60, 100, 61, 257, 259, 257, 259, 257, 259);
    for (int x = 100; x < 104; ++x) {
        EXPECT_EQ(at(x, 50), 0xAAu);
        EXPECT_EQ(at(x, 60), 0xBBu);
    }
    // The right end of the span is left out.
    EXPECT_EQ(at(104, 50), BG);
}

TEST_F(ClassicPrimitives, SpriteAddsSaturatingWithClip)
{
    // Refers to the frame's own pixels, so adding a sprite here changes frame directly.
    gtex dest{frame.data(), frame.data(), W, H, W * H, W * H * 4};
    std::vector<uint32_t> spr(7 * 3);
    // Each byte grows by its own step; the largest is 0x80 + 20 * 4 = 0xD0, so no byte carries
    // into the next.
    for (int i = 0; i < 21; ++i)
        spr[i] = 0x80808080u + static_cast<uint32_t>(i) * 0x01020304u;
    gtex sprite{spr.data(), spr.data(), 7, 3, 21, 84};
    frame[100 * W + 200] = 0x00A0A0A0;
    gtex_add_sprite(dest, sprite, 200, 100);
    EXPECT_EQ(at(200, 100), 0x80FFFFFFu); // 0x80808080 + 0x00A0A0A0, top byte too
    gtex_add_sprite(dest, sprite, -3, 286); // clipped at column 0 and row 288
    // Columns 508 to 514 and rows -1 to 1: only columns 508 to 511 on row 1 are visible.
    gtex_add_sprite(dest, sprite, 508, -1);
    // Adds the four bytes separately and caps each at 255, so an overflow stays within its own
    // byte.
    auto add = [](uint32_t a, uint32_t b) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8)
            r |= std::min<uint32_t>(255, ((a >> s) & 255) + ((b >> s) & 255)) << s;
        return r;
    };
    // The bright pixel has to be in place before the sums below, as it was in frame before the
    // sprites were added.
    expected[100 * W + 200] = 0x00A0A0A0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) {
            int pos[3][2] = {{200 + c, 100 + r}, {-3 + c, 286 + r}, {508 + c, -1 + r}};
            for (auto& p : pos)
                if (in_viewport(p[0], p[1]))
                    expected[p[1] * W + p[0]] = add(expected[p[1] * W + p[0]], spr[r * 7 + c]);
        }
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_sprite_add"));
}

} // namespace
