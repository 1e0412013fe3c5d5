/*
 * Checks the basic gtex operations: creating, copying, flipping and presenting images, and the
 * size limit. Pixels are 32-bit words with alpha in the top byte, and the copies work on runs of
 * pixels, not on rectangles. The fixture builds the shared row tables and the scratch image before
 * each of its tests; the death test does without it.
 */
#include "image/gtex.h"

#include "loaders/input_limits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GtexTest : ::testing::Test {
    void SetUp() override { gtex_init_tables(); }
};

TEST_F(GtexTest, CreateFillsAndSizes)
{
    gtex g = gtex_create(512, 288, 0xC0C0C0);
    EXPECT_EQ(g.count, 147456);
    EXPECT_EQ(g.size_bytes, 589824);
    EXPECT_EQ(g.alias, g.pixels);
    for (int i = 0; i < g.count; ++i)
        ASSERT_EQ(g.pixels[i], 0x00C0C0C0u) << i;
    gtex_release(g);
}

TEST_F(GtexTest, RowTablesAndScratch)
{
    // Entry y holds y * width, the index of the first pixel of row y.
    EXPECT_EQ(row_offset_512[383], 383 * 512);
    EXPECT_EQ(row_offset_256[255], 255 * 256);
    EXPECT_EQ(gtex_scratch.count, 4165632);
    EXPECT_EQ(gtex_scratch.pixels[0], 0xFFFFFFu);
}

TEST_F(GtexTest, CopyKeyedSkipsOnlyWholeZero)
{
    gtex dst = gtex_create(4, 1, 0x123456);
    gtex src = gtex_create(4, 1, 0);
    gtex_copy_keyed(dst, src);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst.pixels[i], 0x123456u);
    // The key is the whole 32-bit word, so a pixel with any bit set is copied.
    src.pixels[1] = 0xFF000000u; // black with alpha is not the key
    src.pixels[2] = 0x00000001u;
    gtex_copy_keyed(dst, src);
    EXPECT_EQ(dst.pixels[0], 0x123456u);
    EXPECT_EQ(dst.pixels[1], 0xFF000000u);
    EXPECT_EQ(dst.pixels[2], 0x00000001u);
    EXPECT_EQ(dst.pixels[3], 0x123456u);
    gtex_release(dst);
    gtex_release(src);
}

TEST_F(GtexTest, CopyAlphaKeepsColours)
{
    gtex dst = gtex_create(3, 1, 0x00ABCDEF);
    gtex src = gtex_create(3, 1, 0);
    src.pixels[0] = 0x80FFFFFFu;
    src.pixels[2] = 0xFF000000u;
    // Only the top byte is taken, and zero is no key here: a source pixel of 0 sets alpha to 0.
    gtex_copy_alpha(dst, src);
    EXPECT_EQ(dst.pixels[0], 0x80ABCDEFu);
    EXPECT_EQ(dst.pixels[1], 0x00ABCDEFu);
    EXPECT_EQ(dst.pixels[2], 0xFFABCDEFu);
    gtex_release(dst);
    gtex_release(src);
}

TEST_F(GtexTest, CopyAndCopyFromHonourCounts)
{
    gtex dst = gtex_create(4, 2, 7);
    gtex src = gtex_create(2, 2, 9);
    // The 2 x 2 source is copied as four pixels in a row, so it fills the first row of the 4 x 2
    // target and not its left half.
    gtex_copy(dst, src);
    std::vector<uint32_t> got(dst.pixels, dst.pixels + 8);
    EXPECT_EQ(got, (std::vector<uint32_t>{9, 9, 9, 9, 7, 7, 7, 7}));
    const uint32_t raw[3] = {1, 2, 3};
    gtex_copy_from(dst, raw, 3);
    gtex_copy_from(dst, raw, 0);
    EXPECT_EQ(dst.pixels[2], 3u);
    // Still 9 from the earlier copy, so exactly three raw pixels were written.
    EXPECT_EQ(dst.pixels[3], 9u);
    gtex_release(dst);
    gtex_release(src);
}

TEST_F(GtexTest, FlipTwiceRestoresAndLargeImagesUsePrivateScratch)
{
    struct Case { int w, h; };
    // 2048 x 2100 is 4300800 pixels, more than the 4165632 of the shared scratch. The five-row
    // image has a middle row that must stay in place.
    for (Case c : {Case{3, 5}, Case{32, 32}, Case{2048, 2100}}) {
        gtex g = gtex_create(c.w, c.h, 0);
        // The multiplier is odd, so every pixel gets a different value and a misplaced one shows.
        for (int i = 0; i < g.count; ++i)
            g.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
        std::vector<uint32_t> before(g.pixels, g.pixels + g.count);
        gtex_flip_vertical(g);
        EXPECT_EQ(g.pixels[0], before[static_cast<size_t>(c.h - 1) * c.w]) << c.w;
        // Column 1 stays column 1: rows change places but are not mirrored.
        EXPECT_EQ(g.pixels[static_cast<size_t>(c.h - 1) * c.w + 1], before[1]) << c.w;
        gtex_flip_vertical(g);
        EXPECT_EQ(std::vector<uint32_t>(g.pixels, g.pixels + g.count), before) << c.w;
        gtex_release(g);
    }
}

TEST_F(GtexTest, PresentLetterboxesAndBlacksEdgeRows)
{
    gtex frame = gtex_create(512, 288, 0x00FF00FF);
    std::vector<uint32_t> surface(512 * 384, 0xDEADBEEFu);
    gtex screen = gtex_create(512, 288, 0);
    uint32_t* own = screen.pixels;
    // The screen borrows the vector's memory, so its own block must be put back before the
    // release.
    screen.pixels = surface.data();
    gtex_present(screen, frame);
    for (int x = 0; x < 512; ++x) {
        EXPECT_EQ(frame.pixels[x], 0u);
        EXPECT_EQ(frame.pixels[287 * 512 + x], 0u);
        // The 288 rows sit in the middle of 384, leaving (384 - 288) / 2 = 48 rows above and
        // below. The frame covers rows 48 to 335, and the bars are not written.
        EXPECT_EQ(surface[47 * 512 + x], 0xDEADBEEFu);
        EXPECT_EQ(surface[48 * 512 + x], 0u);
        EXPECT_EQ(surface[49 * 512 + x], 0x00FF00FFu);
        EXPECT_EQ(surface[335 * 512 + x], 0u);
        EXPECT_EQ(surface[336 * 512 + x], 0xDEADBEEFu);
    }
    screen.pixels = own;
    gtex_release(screen);
    gtex_release(frame);
}

TEST_F(GtexTest, PresentOfAFrameDrawnInTheSurfaceOnlyBlacksItsEdgeRows)
{
    std::vector<uint32_t> surface(512 * 384, 0xDEADBEEFu);
    uint32_t* rows = surface.data() + SURFACE_FRAME_OFFSET;
    // Here the frame's pixels are part of the surface itself. The vector owns them, so neither
    // gtex is released.
    const gtex frame{rows, rows, 512, 288, 512 * 288, 512 * 288 * 4};
    gtex screen = frame;
    screen.pixels = surface.data();
    gtex_present(screen, frame);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; x += 31)
            ASSERT_EQ(surface[static_cast<size_t>(y) * 512 + x], y == 48 || y == 335 ? 0u : 0xDEADBEEFu) << y;
}

// The texture limit: an image of exactly that many pixels is made; a larger
// one (or one whose pixel count passes 32 bits) stops the program with one
// line instead of a wrapped-around count.
TEST(GtexDeathTest, SizeOverTheTextureLimitStopsWithOneLine)
{
    // In this style the child process runs the test again from its start up to the dying
    // statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gtex g = gtex_create(4096, 4096, 0);
    EXPECT_EQ(g.count, LIMIT_TEXTURE_PIXELS);
    EXPECT_EQ(g.size_bytes, LIMIT_TEXTURE_PIXELS * 4);
    gtex_release(g);
    // 24929 * 673 = 16777217, exactly one pixel over the limit.
    EXPECT_DEATH(gtex_create(24929, 673, 0),
                 "^gtex_create: 24929 x 673 pixels is outside the texture limit of 16777216 pixels\n$");
    // 2500000000 pixels do not fit a signed 32-bit count, yet the message must still name the real
    // size.
    EXPECT_DEATH(gtex_create(50000, 50000, 0),
                 "^gtex_create: 50000 x 50000 pixels is outside the texture limit of 16777216 pixels\n$");
    EXPECT_DEATH(gtex_create(-1, 4, 0), "outside the texture limit");
}

} // namespace
