/*
 * Draws antialiased lines into a small picture and compares the pixels with hand-worked values or
 * with a plain reference version of the algorithm. The fixture holds two pictures, one for the
 * code under test and one for the reference, and both must start from the same colour for a
 * comparison to mean anything. A line covers two neighbouring pixels at each step, with weights
 * that add up to 255. The last tests send lines far outside the picture and through the clip
 * window, where the reference is given endpoints clipped by hand.
 */
#include "classic/line_aa.h"

#include "image/gtex.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The reference steps by 512 from row to row, so W has to stay 512. The 512 * 288 = 147,456 pixels
// have indexes 0 to 147,455.
constexpr int W = 512, H = 288;

struct ClassicLineAa : ::testing::Test {
    std::vector<uint32_t> frame, expected;
    void SetUp() override
    {
        gtex_init_tables();
        frame.assign(W * H, 0);
        expected.assign(W * H, 0);
        // The clip window is global state, so it is cleared before each test to keep one test's
        // window out of the next.
        set_line_clip(0, 0, 0, 0);
    }
    uint32_t at(int x, int y) const { return frame[y * W + x]; }
    // Sets both pictures, so later comparisons start from equal contents.
    void fill(uint32_t c)
    {
        frame.assign(W * H, c);
        expected.assign(W * H, c);
    }

    // reference: the 32-bit algorithm as written, rows inside the table only
    void ref_blend(int index, int w, int r, int g, int b)
    {
        if (!pixel_index_valid(index))
            return;
        uint32_t p = expected[index];
        int pr = (p >> 16) & 255, pg = (p >> 8) & 255, pb = p & 255;
        // The result is half the old value plus half the weighted colour. Weight 255 of colour 255
        // over 255 gives (65025 + 65280) / 512 = 254, so even full white over white loses one
        // level.
        int nr = (w * r + 256 * pr) / 512, ng = (w * g + 256 * pg) / 512, nb = ((w * b) / 256 + pb) / 2;
        // The top byte of the old pixel is dropped, so a blended pixel has 0 there.
        expected[index] = static_cast<uint32_t>((nr << 16) | (ng << 8) | nb);
    }
    void ref_line(float x0, float y0, float x1, float y1, int r, int g, int b)
    {
        // Coordinates become whole numbers in 1/256 pixel, cut toward zero: 30.25 becomes 7744.
        int X0 = static_cast<int>(x0 * 256), Y0 = static_cast<int>(y0 * 256);
        int X1 = static_cast<int>(x1 * 256), Y1 = static_cast<int>(y1 * 256);
        int dx = X1 - X0, dy = Y1 - Y0;
        // The loop steps along the longer axis; equal lengths take the branch that steps by rows.
        if (std::abs(dx) > std::abs(dy)) {
            // The ends are swapped so the loop can count upward. The differences change sign with
            // them, which leaves the slope the same.
            if (X0 > X1) {
                std::swap(X0, X1);
                std::swap(Y0, Y1);
                dx = -dx;
                dy = -dy;
            }
            // dx cannot be 0 here, since its size is greater than that of dy. Slope and y have 16
            // fraction bits.
            int slope = ((dy * 256) / dx) * 256, y = Y0 * 256;
            // The end column is not drawn, so a line that stays within one column draws nothing.
            for (int x = X0 >> 8; x < (X1 >> 8); ++x, y += slope) {
                // The fraction f splits 255 between the two rows: f = 0x4000 gives 64 to the row
                // itself and 191 to the one below.
                int f = y & 0xFFFF, row = y >> 16;
                if (row >= 0 && row < 384)
                    ref_blend(row * 512 + x, f >> 8, r, g, b);
                if (row + 1 >= 0 && row + 1 < 384)
                    ref_blend(row * 512 + x + 512, (0xFFFF - f) >> 8, r, g, b);
            }
        } else {
            if (Y0 > Y1) {
                std::swap(X0, X1);
                std::swap(Y0, Y1);
                dx = -dx;
                dy = -dy;
            }
            // dy is 0 here only when dx is 0 too; the loop then has no rows, and the test just
            // prevents the division.
            int slope = dy == 0 ? 0 : ((dx * 256) / dy) * 256, x = X0 * 256;
            for (int y = Y0 >> 8; y < (Y1 >> 8); ++y, x += slope) {
                // The loop header still adds the slope for a skipped row, so x is right when the
                // line enters the picture.
                if (y < 0 || y >= 384)
                    continue;
                int f = x & 0xFFFF, index = y * 512 + (x >> 16);
                ref_blend(index, f >> 8, r, g, b);
                ref_blend(index + 1, (0xFFFF - f) >> 8, r, g, b);
            }
        }
    }
};

TEST_F(ClassicLineAa, IndexValidity)
{
    // Pairs of index and expected answer; 147455 is the last pixel and 147456 the first index past
    // it.
    const int cases[][2] = {{0, 0}, {1, 1}, {147455, 1}, {147456, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pixel_index_valid(c[0]), c[1]) << c[0];
}

TEST_F(ClassicLineAa, HorizontalOverBlackAndWhite)
{
    // y = 20 has no fraction, so row 20 gets weight 0 and row 21 gets 255: 255 * 255 / 512 = 127,
    // or 0x7F.
    draw_line_aa(frame.data(), 10, 20, 14, 20, 255, 255, 255);
    for (int x = 10; x < 14; ++x) {
        EXPECT_EQ(at(x, 20), 0u) << x;            // weight 0, half of black
        EXPECT_EQ(at(x, 21), 0x007F7F7Fu) << x;   // weight 255
    }
    EXPECT_EQ(at(14, 21), 0u);

    fill(0xFFFFFFFFu);
    draw_line_aa(frame.data(), 10, 20, 14, 20, 255, 255, 255);
    for (int x = 10; x < 14; ++x) {
        EXPECT_EQ(at(x, 20), 0x007F7F7Fu) << x;
        EXPECT_EQ(at(x, 21), 0x00FEFEFEu) << x; // top byte cleared by the blend
    }
    // Column 14 is the excluded end, so it keeps its top byte.
    EXPECT_EQ(at(14, 20), 0xFFFFFFFFu);
}

TEST_F(ClassicLineAa, FractionalWeightsAndRepeatedDrawing)
{
    // y = 30.25 on every column: f = 0x4000, row 30 weight 64, row 31 weight 191
    draw_line_aa(frame.data(), 40, 30.25f, 44, 30.25f, 200, 100, 50);
    // Over black this is red 25, green 12 and blue 6.
    EXPECT_EQ(at(40, 30), static_cast<uint32_t>(((64 * 200) / 512 << 16) | ((64 * 100) / 512 << 8) | ((64 * 50) / 256) / 2));
    EXPECT_EQ(at(40, 31), static_cast<uint32_t>(((191 * 200) / 512 << 16) | ((191 * 100) / 512 << 8) | ((191 * 50) / 256) / 2));
    // Red is 74 after the first pass; the second gives (191 * 200 + 256 * 74) / 512 = 111.
    uint32_t once = at(41, 31);
    draw_line_aa(frame.data(), 40, 30.25f, 44, 30.25f, 200, 100, 50);
    EXPECT_GT(at(41, 31) >> 16, once >> 16); // further toward the line colour
}

TEST_F(ClassicLineAa, ShortLinesAndWrapAtTheRightColumn)
{
    draw_line_aa(frame.data(), 5.5f, 5, 5.5f, 5, 255, 255, 255);
    draw_line_aa(frame.data(), 100, 50, 100.9f, 50, 255, 255, 255); // under a pixel long
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_aa_short"));

    // At x = 511 the column itself gets weight 0, and the next index, which takes 255, is column 0
    // of the row below.
    draw_line_aa(frame.data(), 511, 10, 511, 14, 255, 255, 255);
    for (int y = 10; y < 14; ++y)
        EXPECT_EQ(at(0, y + 1), 0x007F7F7Fu) << y; // the right neighbour of column 511
}

TEST_F(ClassicLineAa, RowsOutsideTheTableDrawNothing)
{
    draw_line_aa(frame.data(), 100, -50000, 101, 50000, 255, 255, 255);
    // The slope, 2048 * 256 / 30720000, is cut to 0, so this line stays on row -3 for its whole
    // length and draws nothing.
    draw_line_aa(frame.data(), -60000, -3, 60000, 5, 255, 255, 255);
    draw_line_aa(frame.data(), 3, -1000, 900, 2000, 255, 0, 0);
    ref_line(100, -50000, 101, 50000, 255, 255, 255);
    ref_line(-60000, -3, 60000, 5, 255, 255, 255);
    ref_line(3, -1000, 900, 2000, 255, 0, 0);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_aa_far"));
}

TEST_F(ClassicLineAa, MatchesTheReferenceOnRandomLines)
{
    std::srand(3);
    for (int n = 0; n < 3000; ++n) {
        // Steps of a quarter pixel are exact in floats and in 1/256 units. With these ranges x
        // runs from -90 to 609.75 and y from -90 to 389.75, so lines cross all four sides.
        auto coord = [](int range, int lo) { return static_cast<float>(std::rand() % (range * 4)) / 4.0f + lo; };
        float x0 = coord(700, -90), y0 = coord(480, -90), x1 = coord(700, -90), y1 = coord(480, -90);
        ref_line(x0, y0, x1, y1, n % 256, (n * 7) % 256, (n * 13) % 256);
        draw_line_aa(frame.data(), x0, y0, x1, y1, n % 256, (n * 7) % 256, (n * 13) % 256);
    }
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_aa_random"));
}

TEST_F(ClassicLineAa, ClippedToTheWindow)
{
    // The arguments are x_min, x_max, y_max, y_min in that order, as the checks below show.
    set_line_clip(0, 511, 287, 0);
    EXPECT_EQ(line_clip_window.x_min, 0);
    EXPECT_EQ(line_clip_window.x_max, 511);
    EXPECT_EQ(line_clip_window.y_max, 287);
    EXPECT_EQ(line_clip_window.y_min, 0);
    draw_line_aa_clipped(frame.data(), -100, 10, 100, 10, 255, 255, 255);
    ref_line(0, 10, 100, 10, 255, 255, 255);
    // The reference draws nothing for this one, so a single stray pixel would fail the comparison.
    draw_line_aa_clipped(frame.data(), -100, 10, -20, 50, 255, 255, 255); // left of the window
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_aa_clip"));

    // entry at the top edge, exit at the right edge: the clipped points as the
    // loop computes them in floats
    draw_line_aa_clipped(frame.data(), -10, -10, 600, 400, 0, 255, 0);
    // Each cut uses the point left by the cut before it. Doing them in another order could round
    // differently in floats and move a pixel.
    float x0 = -10, y0 = -10, x1 = 600, y1 = 400;
    // point 0 (above and left): the vertical edge first, then the top edge
    float ny = y0 + (0 - x0) * (y1 - y0) / (x1 - x0);
    x0 = 0, y0 = ny;
    float nx = x0 + (0 - y0) * (x1 - x0) / (y1 - y0);
    // Point 0 goes from (-10, -10) to about (0, -3.28) and then to about (4.88, 0).
    x0 = nx, y0 = 0;
    // point 1 (below and right): the right edge, then the bottom edge
    ny = y0 + (511 - x0) * (y1 - y0) / (x1 - x0);
    x1 = 511, y1 = ny;
    nx = x0 + (287 - y0) * (x1 - x0) / (y1 - y0);
    // Point 1 goes to about (511, 340.2), still below the window, and then to about (431.9, 287).
    x1 = nx, y1 = 287;
    ref_line(x0, y0, x1, y1, 0, 255, 0);
    EXPECT_TRUE(images_equal(frame.data(), expected.data(), W, H, "classic_aa_clip_corner"));
}

} // namespace
