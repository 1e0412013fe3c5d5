/*
 * Checks how the picture is placed in an output of a given size, and how large a window may be
 * opened. Window mode shows the whole 512 x 384 canvas, and full screen shows only the 512 x 288
 * picture inside it. The largest whole factor that fits is used and the rest is split into
 * borders. An output too small for factor 1 gets a scaled-down picture.
 */
#include "platform/viewport.h"

#include <gtest/gtest.h>

namespace {

struct fit_case {
    const char* name;
    int out_w, out_h;
    viewport_mode mode;
    viewport_rect dst;
    // 0 means that no whole factor fits: the picture is shrunk, or the output is empty.
    int factor;
};

// Output sizes are real pixels (a HiDPI drawable counts every pixel).
const fit_case fit_cases[] = {
    {"exact 1x", 512, 384, viewport_mode::window, {0, 0, 512, 384}, 1},
    {"exact 2x", 1024, 768, viewport_mode::window, {0, 0, 1024, 768}, 2},
    {"exact 3x", 1536, 1152, viewport_mode::window, {0, 0, 1536, 1152}, 3},
    {"odd sizes centre down", 1031, 777, viewport_mode::window, {3, 4, 1024, 768}, 2},
    {"one pixel short of 2x", 1023, 767, viewport_mode::window, {255, 191, 512, 384}, 1},
    {"16:9 screen", 1920, 1080, viewport_mode::window, {448, 156, 1024, 768}, 2},
    {"16:10 screen", 1920, 1200, viewport_mode::window, {192, 24, 1536, 1152}, 3},
    {"4:3 screen", 1600, 1200, viewport_mode::window, {32, 24, 1536, 1152}, 3},
    {"4k screen", 3840, 2160, viewport_mode::window, {640, 120, 2560, 1920}, 5},
    {"smaller, wide", 400, 200, viewport_mode::window, {67, 0, 266, 200}, 0},
    {"smaller, tall", 300, 400, viewport_mode::window, {0, 87, 300, 225}, 0},
    {"smaller, same aspect", 256, 192, viewport_mode::window, {0, 0, 256, 192}, 0},
    {"wide but too low", 2000, 300, viewport_mode::window, {800, 0, 400, 300}, 0},
    {"empty", 0, 0, viewport_mode::window, {0, 0, 0, 0}, 0},
    {"negative", -5, 100, viewport_mode::window, {0, 0, 0, 0}, 0},
    {"full screen 1080p", 1920, 1080, viewport_mode::fullscreen, {192, 108, 1536, 864}, 3},
    {"full screen 1440p exact", 2560, 1440, viewport_mode::fullscreen, {0, 0, 2560, 1440}, 5},
    {"full screen 16:10", 1920, 1200, viewport_mode::fullscreen, {192, 168, 1536, 864}, 3},
    {"full screen 4:3", 1024, 768, viewport_mode::fullscreen, {0, 96, 1024, 576}, 2},
    {"full screen 4k", 3840, 2160, viewport_mode::fullscreen, {128, 72, 3584, 2016}, 7},
    {"full screen tiny", 480, 270, viewport_mode::fullscreen, {0, 0, 480, 270}, 0},
};

// For 1031 x 777 the factor is 2, and the spare 7 and 9 pixels halve, rounded down, to the offset
// 3, 4. For 400 x 200 the height limits: the width is 200 * 512 / 384, cut to 266, and x is (400 -
// 266) / 2 = 67. For 1920 x 1080 in full screen both ratios are 3.75, so the factor is 3 and the
// picture 1536 x 864.
TEST(ViewportTest, FitTable)
{
    for (const fit_case& c : fit_cases) {
        SCOPED_TRACE(c.name);
        const viewport v = viewport_fit(c.out_w, c.out_h, c.mode);
        EXPECT_EQ(v.dst.x, c.dst.x);
        EXPECT_EQ(v.dst.y, c.dst.y);
        EXPECT_EQ(v.dst.w, c.dst.w);
        EXPECT_EQ(v.dst.h, c.dst.h);
        EXPECT_EQ(v.factor, c.factor);
        // Whatever the output, the picture stays inside it with its aspect kept
        // to within a pixel of rounding.
        if (c.out_w > 0 && c.out_h > 0) {
            EXPECT_GE(v.dst.x, 0);
            EXPECT_GE(v.dst.y, 0);
            EXPECT_LE(v.dst.x + v.dst.w, c.out_w);
            EXPECT_LE(v.dst.y + v.dst.h, c.out_h);
            // Compares the aspects by cross-multiplying, which avoids a division. One source width
            // of tolerance equals one output row: 266 * 384 and 200 * 512 differ by 256, within
            // 512.
            EXPECT_NEAR(static_cast<double>(v.dst.w) * v.src.h, static_cast<double>(v.dst.h) * v.src.w, v.src.w);
        }
    }
}

// The same output size is used for both modes, so the difference in source comes from the mode
// alone. The 288 picture rows leave 48 canvas rows above and 48 below.
TEST(ViewportTest, SourceIsCanvasInWindowAndPictureInFullScreen)
{
    const viewport w = viewport_fit(800, 600, viewport_mode::window);
    EXPECT_EQ(w.src.y, 0);
    EXPECT_EQ(w.src.h, 384);
    const viewport f = viewport_fit(800, 600, viewport_mode::fullscreen);
    EXPECT_EQ(f.src.x, 0);
    EXPECT_EQ(f.src.y, 48);
    EXPECT_EQ(f.src.w, 512);
    EXPECT_EQ(f.src.h, 288); // rows 48..335
}

// The smaller of the two whole ratios wins: 1920 x 1136 allows 3 across but only 2 down, while
// 1920 x 1200 allows 3 both ways. The result never falls below 1, even for 0 x 0, whereas
// viewport_fit reports 0 when the canvas doesn't fit.
TEST(ViewportTest, WindowFactorTable)
{
    struct { int w, h, k; } cases[] = {
        {1920, 1080 - 64, 2}, {1920, 1200 - 64, 2}, {1920, 1200, 3}, {2560, 1440 - 64, 3},
        {3840, 2160 - 128, 5}, {1366, 768 - 64, 1}, {640, 480, 1}, {300, 200, 1}, {0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewport_window_factor(c.w, c.h), c.k) << c.w << " x " << c.h;
}

} // namespace
