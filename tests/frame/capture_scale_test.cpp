// The capture's picture at the file's size: layouts, sizes and the sharp scaling.
#include "frame/capture_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CaptureScaleTest, SizesAndTheirLayouts)
{
    struct layout_case {
        const char* size;
        bool smooth;
        int width, height, factor, x, y, w, h;
    };
    // Sharp layouts use the largest whole factor that fits 512 x 288 into the frame, centred. For
    // 1080p both ratios are 3.75, so the factor is 3, the picture 1536 x 864 and the margins (1920
    // - 1536) / 2 = 192 and (1080 - 864) / 2 = 108. Smooth layouts have factor 0 and fill as far
    // as 16:9 allows: 1280 x 1024 gives 720 rows, with 152 above.
    const layout_case cases[] = {
        {"native", false, 512, 384, 1, 0, 0, 512, 384},
        {"720p", false, 1280, 720, 2, 128, 72, 1024, 576},
        {"1080p", false, 1920, 1080, 3, 192, 108, 1536, 864},
        {"2160p", false, 3840, 2160, 7, 128, 72, 3584, 2016},
        {"1000x600", false, 1000, 600, 1, 244, 156, 512, 288},
        {"1080p", true, 1920, 1080, 0, 0, 0, 1920, 1080},
        {"1280x1024", true, 1280, 1024, 0, 0, 152, 1280, 720},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.size);
        // Native parses to a width of 0, which the source_row check relies on; starting from -1
        // keeps an unwritten result from passing for it.
        int w = -1, h = -1;
        std::string reason;
        ASSERT_TRUE(capture_parse_size(c.size, w, h, reason)) << reason;
        capture_layout l;
        ASSERT_TRUE(capture_layout_for(w, h, c.smooth, l, reason)) << reason;
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.factor, c.factor);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.y, c.y);
        EXPECT_EQ(l.w, c.w);
        EXPECT_EQ(l.h, c.h);
        EXPECT_EQ(l.source_row, w == 0 ? 0 : 48) << "past native, the picture without its letterbox";
    }
    for (const char* bad : {"1080", "0x0", "513x288", "x", "1920x1080x", "9000x9000", ""}) {
        int w = 0, h = 0;
        std::string reason;
        EXPECT_FALSE(capture_parse_size(bad, w, h, reason)) << bad;
        EXPECT_FALSE(reason.empty());
    }
    capture_layout l;
    std::string reason;
    // Too small a frame is refused by the layout step, with a reason that names the minimum.
    EXPECT_FALSE(capture_layout_for(320, 200, false, l, reason));
    EXPECT_NE(reason.find("smaller than the 512 x 288 picture"), std::string::npos);
}

TEST(CaptureScaleTest, SharpBlocksOnBlackInLimitedRangeYuv)
{
    // The picture: white left half, black right half, one red pixel at (0, 0),
    // the letterbox rows of the console image a grey the picture never shows.
    std::vector<uint32_t> image(512 * 384, 0x808080);
    // Rows 48 to 335 are the 288 picture rows. Grey left above and below would come out near luma
    // 126, so a wrong source row shows up as neither black nor white.
    for (int y = 48; y < 336; ++y)
        for (int x = 0; x < 512; ++x)
            image[static_cast<size_t>(y) * 512 + x] = x < 256 ? 0xFFFFFF : 0x000000;
    image[48 * 512] = 0xFF0000;
    capture_layout l;
    std::string reason;
    ASSERT_TRUE(capture_layout_for(1280, 720, false, l, reason)) << reason;
    capture_yuv yuv;
    capture_yuv_init(yuv, l);
    capture_scale_nearest(image.data(), l, yuv);
    auto Y = [&](int x, int y) { return yuv.y[static_cast<size_t>(y) * 1280 + x]; };
    // The chroma planes are half as wide and high, so their coordinates are luma coordinates
    // halved: the picture's corner (128, 72) is (64, 36) here.
    auto U = [&](int x, int y) { return yuv.u[static_cast<size_t>(y) * 640 + x]; };
    auto V = [&](int x, int y) { return yuv.v[static_cast<size_t>(y) * 640 + x]; };
    // Outside the 1024 x 576 picture at (128, 72): black.
    EXPECT_EQ(Y(0, 0), 16);
    // These sit right against the picture: column 127 and row 71 are the last before it, and
    // column 1152 = 128 + 1024 is the first after it.
    EXPECT_EQ(Y(127, 100), 16);
    EXPECT_EQ(Y(600, 71), 16);
    EXPECT_EQ(Y(1152, 300), 16);
    EXPECT_EQ(U(10, 10), 128);
    // The red pixel is a 2 x 2 block; white and black halves meet at x = 128 + 512.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            EXPECT_EQ(Y(128 + dx, 72 + dy), 16 + 47) << "red: 0.2126 of 219";
    // The red block covers exactly one chroma sample, so no neighbour is mixed in. With BT.709
    // weights U is 128 - 0.1146 * 224, about 102, and V is 128 + 0.5 * 224 = 240.
    EXPECT_EQ(U(64, 36), 102);
    EXPECT_EQ(V(64, 36), 240);
    EXPECT_EQ(Y(130, 72), 235);
    EXPECT_EQ(Y(639, 400), 235);
    EXPECT_EQ(Y(640, 400), 16);
    // The last picture pixel, 128 + 1024 - 1 across and 72 + 576 - 1 down, belongs to the black
    // half.
    EXPECT_EQ(Y(1151, 647), 16);
    EXPECT_EQ(U(200, 200), 128) << "grey has no colour";
    // Chroma column 319 covers luma 638 and 639, the last white columns before the seam.
    EXPECT_EQ(V(319, 200), 128);
    EXPECT_EQ(Y(300, 648), 16) << "below the picture";
}

} // namespace
