#include "render/points_lines.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace render_test;

namespace {

using pixel_set = std::set<std::pair<int, int>>;

pixel_set written_pixels(target& t, uint32_t background = 0)
{
    pixel_set s;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (t.at(x, y) != background)
                s.insert({x, y});
    return s;
}

struct PointsLinesTest : ::testing::Test {
    void SetUp() override { setup_show_renderer(); }
};

TEST_F(PointsLinesTest, LinePlotsItsPixels)
{
    struct row {
        int x0, y0, x1, y1;
        pixel_set expected;
    };
    const row rows[] = {
        {10, 10, 15, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
        {10, 10, 10, 15, {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}}},
        {10, 10, 10, 10, {{11, 10}}},
        {0, 0, 3, 3, {{1, 0}, {2, 1}, {3, 2}}},
        {15, 10, 10, 10, {{15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}}},
        {20, 20, 24, 22, {{20, 20}, {21, 21}, {22, 21}, {23, 22}}},
        {30, 30, 29, 34, {{30, 30}, {30, 31}, {30, 32}, {29, 33}}},
    };
    for (const row& r : rows) {
        target t;
        line(t.data(), r.x0, r.y0, r.x1, r.y1, 0xFF00FF);
        EXPECT_EQ(written_pixels(t), r.expected) << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
        EXPECT_EQ(t.at(r.expected.begin()->first, r.expected.begin()->second), 0xFF00FFu);
    }
}

TEST_F(PointsLinesTest, LinesNeverLeaveTheTarget)
{
    // The target is fenced: a write past its last pixel would stop the test.
    target t;
    line(t.data(), 511, 287, 511, 287, 0xFFFFFF);     // would plot (512, 287)
    line(t.data(), 511, 100, 520, 109, 0xFFFFFF);     // diagonal from the last column
    line(t.data(), 0, 0, -5, -9, 0xFFFFFF);           // up and to the left
    line(t.data(), -100, 287, 600, 287, 0xFFFFFF);    // along the last row, past both ends
    EXPECT_EQ(t.at(0, 101), 0u);                      // nothing wrapped into the next row
    EXPECT_EQ(t.at(511, 100), 0u);                    // the diagonal steps right before its first plot
    auto s = written_pixels(t);
    for (auto [x, y] : s)
        EXPECT_TRUE(y == 287 || (x == 0 && y == 0)) << x << "," << y;
    EXPECT_GT(s.size(), 100u);

    target a;
    line_aa(a.data(), 511, 10, 511, 100, 255, 255, 255); // neighbour column 512
    line_aa(a.data(), 10, 287, 100, 287, 255, 255, 255); // neighbour row 288
    EXPECT_EQ(a.at(0, 11), 0u);
    EXPECT_EQ(a.at(0, 50), 0u);
    line_clipped(a.data(), 500, 280, 900, 400, 0xFFFFFF);
    line_aa_clipped(a.data(), 500, 280, 900, 400, 255, 255, 255);
    line_aa_clipped(a.data(), 300, 287.9f, 900, 287.9f, 255, 255, 255);
}

TEST_F(PointsLinesTest, PointAa)
{
    {
        target t;
        point_aa(t.data(), 5.0f, 7.0f, {255, 255, 255});
        EXPECT_EQ(t.at(5, 7), rgb(127, 127, 127));
        EXPECT_EQ(t.at(6, 7), 0u);
        EXPECT_EQ(t.at(6, 8), 0u);
        EXPECT_EQ(t.at(5, 8), 0u);
    }
    {
        target t;
        point_aa(t.data(), 5.5f, 7.5f, {200, 0, 0});
        for (auto [x, y] : {std::pair{5, 7}, {6, 7}, {6, 8}, {5, 8}})
            EXPECT_EQ(t.at(x, y), rgb(25, 0, 0)) << x << "," << y;
    }
    {
        // The old pixel is halved even where the weight is 0; the result is limited to 255.
        target t(rgb(200, 255, 10));
        point_aa(t.data(), 5.0f, 7.0f, {255, 255, 255});
        EXPECT_EQ(t.at(5, 7), rgb(100 + 127, 127 + 127, 5 + 127));
        EXPECT_EQ(t.at(6, 7), rgb(100, 127, 5));
    }
    {
        // At the far corner only the inside pixel is written; nothing wraps or leaves the target.
        target t;
        point_aa(t.data(), 511.5f, 287.5f, {200, 200, 200});
        EXPECT_EQ(t.at(511, 287), rgb(25, 25, 25));
        EXPECT_EQ(t.at(0, 0), 0u);
        point_aa(t.data(), 512.0f, 288.0f, {255, 255, 255}); // floor at the bounds: accepted, all outside
        point_aa(t.data(), 511.0f, 5.0f, {255, 255, 255});
        EXPECT_EQ(t.at(0, 6), 0u);
        EXPECT_EQ(t.written(), 2);
        point_aa(t.data(), -0.5f, 5, {255, 255, 255});
        point_aa(t.data(), 5, 289.0f, {255, 255, 255});
        EXPECT_EQ(t.written(), 2);
    }
}

TEST_F(PointsLinesTest, LineAaWeights)
{
    // On whole coordinates the full colour lands one row below (shallow) or one
    // column right (steep); the pixels the line runs along are halved.
    target t(rgb(100, 100, 100));
    line_aa(t.data(), 10, 20, 20, 20, 255, 255, 255);
    for (int x = 10; x < 20; ++x) {
        ASSERT_EQ(t.at(x, 20), rgb(50, 50, 50)) << x;
        ASSERT_EQ(t.at(x, 21), rgb(177, 177, 177)) << x; // (100 + 254) / 2
    }
    EXPECT_EQ(t.at(20, 20), rgb(100, 100, 100)); // the end column is not drawn
    target s;
    line_aa(s.data(), 30, 40, 30, 50, 0, 200, 0);
    for (int y = 40; y < 50; ++y) {
        ASSERT_EQ(s.at(30, y), 0u) << y;
        ASSERT_EQ(s.at(31, y), rgb(0, 99, 0)) << y; // 255 * 200 / 256 = 199, halved
    }
    EXPECT_EQ(s.at(31, 50), 0u);
    // Half-way between rows: weights 128 and 127.
    target h;
    line_aa(h.data(), 10, 20.5f, 20, 20.5f, 255, 0, 0);
    EXPECT_EQ(h.at(12, 20), rgb(63, 0, 0));  // 128 * 255 / 256 = 127, halved
    EXPECT_EQ(h.at(12, 21), rgb(63, 0, 0));  // 127 * 255 / 256 = 126, halved
}

TEST_F(PointsLinesTest, ClippedLines)
{
    {
        target t;
        line_clipped(t.data(), 10, -50, 300, -5, 0xFFFFFF); // wholly above
        line_aa_clipped(t.data(), 10, -50, 300, -5, 255, 255, 255);
        line_clipped(t.data(), 0, 10, 0, 200, 0xFFFFFF); // left of left = 1
        EXPECT_EQ(t.written(), 0);
    }
    {
        // Crossing the top: cut at y = 0 (inclusive), x by the integer rule.
        target t, u;
        line_clipped(t.data(), 100, -100, 100, 50, 0xFFFFFF);
        line(u.data(), 100, 0, 100, 50, 0xFFFFFF);
        EXPECT_TRUE(t.copy() == u.copy());
        target a, b;
        line_clipped(a.data(), -50, 20, 150, 120, 0xFFFFFF); // cut at x = 1: y = 20 + 51 * 100 / 200 = 45
        line(b.data(), 1, 45, 150, 120, 0xFFFFFF);
        EXPECT_TRUE(a.copy() == b.copy());
        // Both ends outside on different sides.
        target c, d;
        line_clipped(c.data(), -99, 144, 700, 144, 0xFFFFFF);
        line(d.data(), 1, 144, 512, 144, 0xFFFFFF);
        EXPECT_TRUE(c.copy() == d.copy());
        EXPECT_EQ(c.at(511, 144), 0xFFFFFFu);
    }
    {
        target t, u;
        line_aa_clipped(t.data(), 100.5f, -100, 300.5f, 100, 255, 255, 255);
        line_aa(u.data(), 200.5f, 0, 300.5f, 100, 255, 255, 255);
        EXPECT_TRUE(t.copy() == u.copy());
    }
}

} // namespace
