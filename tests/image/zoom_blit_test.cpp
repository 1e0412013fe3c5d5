/*
 * Checks gtex_zoom, gtex_blit and gtex_light_sprite on images with guard areas, so that a write
 * outside the target shows up. Zoom is compared with gtex_zoom_reference over many rectangles, and
 * with results that can be worked out by hand. Blit is compared with a rule applied to every
 * target pixel, which includes its fixed row length of 512 and the row and column it leaves out.
 */
#include "image/zoom_blit.h"

#include "guarded_image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ZoomBlitTest : ::testing::Test {
    void SetUp() override { gtex_init_tables(); }
};

TEST_F(ZoomBlitTest, ZoomOfTheWholeSourceIsACopy)
{
    guarded_image src(512, 288), dst(512, 288);
    src.randomize(1);
    gtex_zoom(dst.img, src.img, 0, 0, 512, 288);
    EXPECT_TRUE(images_equal(dst.img.pixels, src.img.pixels, 512, 288, "zoom copy"));
}

TEST_F(ZoomBlitTest, ZoomOfAQuarterDoublesEveryPixel)
{
    guarded_image src(512, 288), dst(512, 288);
    src.randomize(2);
    gtex_zoom(dst.img, src.img, 0, 0, 256, 144);
    // 256 source columns over 512 target columns is a step of one half, so target columns 6 and 7
    // both read source column 3.
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x)
            ASSERT_EQ(dst.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
}

TEST_F(ZoomBlitTest, ZoomEqualsTheRunningSumsAndStaysInside)
{
    struct zoom_case {
        // Target size, source size, then the two corners of the source rectangle. The second
        // corner is exclusive: 0, 0, 512, 288 is a whole 512 x 288 image.
        int dw, dh, sw, sh, x0, y0, x1, y1;
    };
    // The rectangle from 2147483000 to -2147483000 is wider than 32 bits can hold, and the 1 x 1
    // target takes a single sample.
    const zoom_case cases[] = {
        {512, 288, 512, 288, 19, 7, 512 - 3, 288 - 11}, // the zoom echo
        {512, 288, 320, 200, 0, 0, 320, 200},           // a video frame stretched
        {512, 288, 160, 120, 0, 0, 160, 120},
        {512, 288, 256, 144, 0, 0, 256, 144},           // the video frame doubled
        {510, 100, 512, 288, 300, 200, 555, 250},       // doubled, the lower rows past the source's end
        {512, 288, 512, 288, 100, 50, 356, 194},
        {333, 77, 512, 288, 5, 9, 400, 250},
        {512, 288, 512, 288, 100, 50, 90, 40},          // reversed rectangle
        {512, 288, 512, 288, -300, -100, 900, 500},     // leaves the source on every side
        {64, 64, 32, 32, 0, 0, 1000000, 1000000},
        {512, 288, 512, 288, 2147483000, 0, -2147483000, 288},
        {1, 1, 512, 288, 0, 0, 512, 288},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.x0) + "," + std::to_string(c.y0) + " " + std::to_string(c.x1) +
                                 "," + std::to_string(c.y1) + " onto " + std::to_string(c.dw) + "x" + std::to_string(c.dh);
        guarded_image src(c.sw, c.sh), fast(c.dw, c.dh), ref(c.dw, c.dh);
        src.randomize(static_cast<uint32_t>(c.x0 + c.sw));
        gtex_zoom(fast.img, src.img, c.x0, c.y0, c.x1, c.y1);
        gtex_zoom_reference(ref.img, src.img, c.x0, c.y0, c.x1, c.y1);
        // The fast path must match the reference exactly, with no tolerance.
        ASSERT_TRUE(images_equal(fast.img.pixels, ref.img.pixels, c.dw, c.dh, "zoom")) << what;
        EXPECT_TRUE(fast.guards_intact()) << what;
    }
}

TEST_F(ZoomBlitTest, ZoomOutsideTheSourceRepeatsItsEnds)
{
    guarded_image src(64, 32), dst(16, 8);
    src.randomize(5);
    gtex_zoom(dst.img, src.img, 1000, 1000, 2000, 2000);
    for (int i = 0; i < dst.img.count; ++i)
        ASSERT_EQ(dst.img.pixels[i], src.img.pixels[src.img.count - 1]) << i;
    // The target is not cleared in between, so a pixel this call left alone would still hold the
    // source's last pixel.
    gtex_zoom(dst.img, src.img, -1000, -1000, -900, -900);
    for (int i = 0; i < dst.img.count; ++i)
        ASSERT_EQ(dst.img.pixels[i], src.img.pixels[0]) << i;
}

TEST_F(ZoomBlitTest, BlitDropsRowZeroAndColumnZero)
{
    guarded_image spr(32, 32), dst(512, 288, 0x11111111u);
    spr.randomize(6);
    gtex_blit(dst.img, spr.img, 10, 0);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x) {
            // What is dropped is row 0 and column 0 of the target, not of the sprite. At x = 10
            // all 32 sprite columns appear, but at y = 0 the sprite's first row is lost.
            const bool drawn = y >= 1 && y <= 31 && x >= 10 && x <= 41;
            ASSERT_EQ(dst.at(x, y), drawn ? spr.at(x - 10, y) : 0x11111111u) << x << "," << y;
        }
}

TEST_F(ZoomBlitTest, BlitClipsToTheTarget)
{
    struct blit_case {
        int tw, th, x, y;
    };
    const blit_case cases[] = {
        {512, 288, -5, -5},   {512, 288, 500, 100}, {512, 288, 100, 270}, {512, 384, 490, 370},
        {512, 288, 600, 10},  {512, 288, -40, 10},  {512, 288, 10, 5000}, {512, 288, 10, -5000},
        {64, 64, 5, 5},       {512, 400, 5, 380},   {512, 288, 2147483600, 2147483600},
        {512, 288, -2147483600, -2147483600},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.tw) + "x" + std::to_string(c.th) + " at " + std::to_string(c.x) +
                                 "," + std::to_string(c.y);
        guarded_image spr(32, 32), dst(c.tw, c.th, 0x11111111u);
        spr.randomize(7);
        gtex_blit(dst.img, spr.img, c.x, c.y);
        EXPECT_TRUE(dst.guards_intact()) << what;
        // Every target pixel holds either its old value or the sprite pixel that belongs there.
        for (int i = 0; i < dst.img.count; ++i) {
            // Rows are 512 pixels long whatever the target's width. The 64 x 64 target counts as
            // 4096 / 512 = 8 rows, so a sprite at 5, 5 shows only its first three rows.
            const int ty = i / 512, tx = i % 512;
            // Needs 64 bits: 511 + 2147483600 is past the largest 32-bit int.
            const int64_t r = int64_t{ty} - c.y, col = int64_t{tx} - c.x;
            // Drawing stops at row 384 even in a taller target: in the 400-row one a sprite at y =
            // 380 shows four rows. At -5, -5 the first pixel drawn is target 1, 1, which takes
            // sprite pixel 6, 6.
            const bool drawn = tx > 0 && ty > 0 && ty < 384 && r >= 0 && r < 32 && col >= 0 && col < 32;
            ASSERT_EQ(dst.img.pixels[i], drawn ? spr.at(static_cast<int>(col), static_cast<int>(r)) : 0x11111111u)
                << what << " pixel " << i;
        }
    }
}

TEST_F(ZoomBlitTest, LightSpriteIsBrightInTheCentreAndBlackAtTheEdges)
{
    // The fill is not black, so zeros at the edges prove that they were written.
    guarded_image spr(32, 32, 0xABCDEFu);
    gtex_light_sprite(spr.img, 0xFFFFFF);
    EXPECT_EQ(spr.at(16, 16), 0x00FFFFFFu);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {0, 16}, {16, 0}})
        EXPECT_EQ(spr.at(x, y), 0u) << x << "," << y;
    // The light is centred on pixel 16, not between 15 and 16, so 15 pairs with 17.
    EXPECT_EQ(spr.at(15, 16), spr.at(17, 16));
    EXPECT_EQ(spr.at(16, 15), spr.at(16, 17));
    // A coloured light keeps its hue: pure red gives only red.
    gtex_light_sprite(spr.img, 0xAAFF0000u);
    // The colour's top byte, 0xAA, does not reach the sprite.
    EXPECT_EQ(spr.at(16, 16), 0x00FF0000u);
    // The mask leaves out red, which may have any strength four pixels from the centre; alpha,
    // green and blue must be 0.
    EXPECT_EQ(spr.at(12, 16) & 0xFF00FFFFu, 0u);
    EXPECT_TRUE(spr.guards_intact());
}

} // namespace
