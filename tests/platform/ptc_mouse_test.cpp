/*
 * Checks how a pointer position on the output becomes a pixel of the console. A table of cases
 * goes through viewport_fit, which places the picture, and then mouse_console_point, which maps
 * into it. A separate test asks a headless console for its mouse state.
 */
#include "platform/ptc_mouse.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// One row of the table: the output and console sizes, the output pixel px, py, and the expected
// result. Rows outside the picture expect 0, 0, the values x and y start with.
struct point_case {
    const char* name;
    int out_w, out_h;
    viewport_mode mode;
    int width, height; // console size
    int px, py;
    bool inside;
    int x, y;
};

// In 1031x777 the picture fits twice, 1024x768, leaving 7 and 9 pixels, so it starts at 3, 4.
// Output pixel 515, 388 is then 512 / 2 = 256, 384 / 2 = 192. Full screen shows 288 rows three
// times enlarged, 1536x864 starting at 192, 108, so 960, 108 gives 256 and row 48.
const point_case point_cases[] = {
    {"1x top left", 512, 384, viewport_mode::window, 512, 384, 0, 0, true, 0, 0},
    {"1x bottom right", 512, 384, viewport_mode::window, 512, 384, 511, 383, true, 511, 383},
    {"1x one past the right", 512, 384, viewport_mode::window, 512, 384, 512, 100, false, 0, 0},
    {"2x centred, middle", 1031, 777, viewport_mode::window, 512, 384, 3 + 512, 4 + 384, true, 256, 192},
    {"2x centred, in the left bar", 1031, 777, viewport_mode::window, 512, 384, 2, 100, false, 0, 0},
    {"2x last pixel", 1031, 777, viewport_mode::window, 512, 384, 3 + 1023, 4 + 767, true, 511, 383},
    {"full screen shows rows 48..335", 1920, 1080, viewport_mode::fullscreen, 512, 384, 960, 108, true, 256, 48},
    {"full screen, above the picture", 1920, 1080, viewport_mode::fullscreen, 512, 384, 960, 107, false, 0, 0},
    {"console of another size is shown whole", 512, 384, viewport_mode::window, 256, 192, 511, 383, true, 255, 191},
    {"empty output", 0, 0, viewport_mode::window, 512, 384, 0, 0, false, 0, 0},
};

class MousePoint : public testing::TestWithParam<point_case> {};

TEST_P(MousePoint, MapsOutputPixelsToConsolePixels)
{
    const point_case& c = GetParam();
    const viewport v = viewport_fit(c.out_w, c.out_h, c.mode);
    int x = 0, y = 0;
    EXPECT_EQ(ptc::mouse_console_point(v, c.width, c.height, c.px, c.py, &x, &y), c.inside);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, MousePoint, testing::ValuesIn(point_cases),
                         [](const testing::TestParamInfo<point_case>& info) {
                             std::string name;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "1x top left" becomes 1x_top_left.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(Mouse, HeadlessConsoleHasNoPointer)
{
    // The options outlive this test, so they are put back at the end.
    const ptc::console_options saved = ptc::get_console_options();
    ptc::console_options options;
    options.headless = true;
    ptc::set_console_options(options);
    ptc::console console;
    console.open("mouse", 512, 384, ptc::format{32, 0xFF0000, 0xFF00, 0xFF, 0});
    console.key(); // pumps
    const ptc::mouse_state m = ptc::mouse(console);
    EXPECT_FALSE(m.inside);
    EXPECT_FALSE(m.left);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    console.close();
    ptc::set_console_options(saved);
}

} // namespace
