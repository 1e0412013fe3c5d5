// The capture's picture at the file's size: layouts, sizes and the sharp scaling.
#include "frame/capture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The sharp scaling by its definition, pixel by pixel: the luma of the picture
// pixel under each frame pixel (black outside), each chroma sample the rounded
// mean of the chroma at its four positions.
struct reference_yuv {
    // One byte per sample and no row padding: luma at full size, the two chroma planes at half the
    // width and half the height.
    std::vector<uint8_t> y, u, v;
};

// Uses only the layout's numbers, so a mistake in the scaler can't hide in the expected picture.
// The factor must be at least 1, since it divides; smooth layouts carry 0 and can't be passed
// here.
reference_yuv scale_by_definition(const std::vector<uint32_t>& image, const capture_layout& l)
{
    const int W = l.width, H = l.height, k = l.factor;
    // Outside the picture this returns false and leaves r, g and b unset, so callers may read them
    // only after true.
    auto at = [&](int x, int y, int& r, int& g, int& b) {
        if (x < l.x || y < l.y || x >= l.x + l.w || y >= l.y + l.h)
            return false;
        // At 720p (factor 2, picture at 128, 72) frame pixel (131, 75) reads column 3 / 2 = 1 of
        // image row 48 + 3 / 2 = 49.
        const uint32_t p = image[static_cast<size_t>(l.source_row + (y - l.y) / k) * 512 + (x - l.x) / k];
        r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
        return true;
    };
    reference_yuv out;
    // 16 and 128 are black in limited range, so the luma loop can skip pixels outside the picture.
    out.y.assign(static_cast<size_t>(W) * H, 16);
    out.u.assign(static_cast<size_t>(W / 2) * (H / 2), 128);
    out.v.assign(out.u.size(), 128);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int r, g, b;
            // The weights are 16.16 fixed point and 32768 rounds to nearest. White gives 16 + 219
            // = 235, pure red 16 + 47 = 63.
            if (at(x, y, r, g, b))
                out.y[static_cast<size_t>(y) * W + x] =
                    static_cast<uint8_t>(16 + ((11966 * r + 40254 * g + 4064 * b + 32768) >> 16));
        }
    for (int cy = 0; cy < H / 2; ++cy)
        for (int cx = 0; cx < W / 2; ++cx) {
            int su = 0, sv = 0;
            for (int j = 0; j < 4; ++j) {
                int r, g, b;
                if (at(2 * cx + (j & 1), 2 * cy + (j >> 1), r, g, b)) {
                    // Each position is rounded before the mean is taken, and that order shows in
                    // the last bit. The 128 << 16 keeps the sum positive before the shift, and the
                    // weights of each row add up to 0, so any grey gives exactly 128.
                    su += ((128 << 16) - 6596 * r - 22189 * g + 28785 * b + 32768) >> 16;
                    sv += ((128 << 16) + 28784 * r - 26145 * g - 2639 * b + 32768) >> 16;
                } else {
                    // A position outside still counts as neutral, so a sample straddling the
                    // picture's edge blends with the black.
                    su += 128;
                    sv += 128;
                }
            }
            // Adding 2 rounds halves up: 102 + 128 + 128 + 128 = 486 gives 122.
            out.u[static_cast<size_t>(cy) * (W / 2) + cx] = static_cast<uint8_t>((su + 2) >> 2);
            out.v[static_cast<size_t>(cy) * (W / 2) + cx] = static_cast<uint8_t>((sv + 2) >> 2);
        }
    return out;
}

TEST(CaptureScaleTest, SizesAndTheirLayouts)
{
    struct layout_case {
        const char* size;
        bool smooth;
        int width, height, factor, x, y, w, h;
    };
    // The sharp factor is the largest whole one that fits both ways: 1000x600 has the height for 2
    // but only the width for 1. What remains is split evenly, as in (1920 - 3 * 512) / 2 = 192.
    // Smooth cases expect factor 0 and a 16:9 picture.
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
        // Starting from -1, the width of 0 that marks native below has to come from the parser.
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
    // 513x288 is large enough for the picture but has an odd width.
    for (const char* bad : {"1080", "0x0", "513x288", "x", "1920x1080x", "9000x9000", ""}) {
        int w = 0, h = 0;
        std::string reason;
        EXPECT_FALSE(capture_parse_size(bad, w, h, reason)) << bad;
        EXPECT_FALSE(reason.empty());
    }
    capture_layout l;
    std::string reason;
    // A well-formed size can still be refused at this second step, again with a reason.
    EXPECT_FALSE(capture_layout_for(320, 200, false, l, reason));
    EXPECT_NE(reason.find("smaller than the 512 x 288 picture"), std::string::npos);
}

TEST(CaptureScaleTest, SharpBlocksOnBlackInLimitedRangeYuv)
{
    // The picture: white left half, black right half, one red pixel at (0, 0),
    // the letterbox rows of the console image a grey the picture never shows.
    std::vector<uint32_t> image(512 * 384, 0x808080);
    for (int y = 48; y < 336; ++y)
        for (int x = 0; x < 512; ++x)
            image[static_cast<size_t>(y) * 512 + x] = x < 256 ? 0xFFFFFF : 0x000000;
    // Row 48 is the first below the letterbox, so this is the picture's top left pixel.
    image[48 * 512] = 0xFF0000;
    capture_layout l;
    std::string reason;
    ASSERT_TRUE(capture_layout_for(1280, 720, false, l, reason)) << reason;
    capture_yuv yuv;
    capture_yuv_init(yuv, l);
    capture_scale_nearest(image.data(), l, yuv);
    auto Y = [&](int x, int y) { return yuv.y[static_cast<size_t>(y) * 1280 + x]; };
    auto U = [&](int x, int y) { return yuv.u[static_cast<size_t>(y) * 640 + x]; };
    auto V = [&](int x, int y) { return yuv.v[static_cast<size_t>(y) * 640 + x]; };
    // Outside the 1024 x 576 picture at (128, 72): black.
    EXPECT_EQ(Y(0, 0), 16);
    // Column 127, row 71 and column 1152 each lie one pixel outside the picture.
    EXPECT_EQ(Y(127, 100), 16);
    EXPECT_EQ(Y(600, 71), 16);
    EXPECT_EQ(Y(1152, 300), 16);
    EXPECT_EQ(U(10, 10), 128);
    // The red pixel is a 2 x 2 block; white and black halves meet at x = 128 + 512.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            EXPECT_EQ(Y(128 + dx, 72 + dy), 16 + 47) << "red: 0.2126 of 219";
    // This sample covers frame pixels 128 to 129 by 72 to 73, exactly the red block, so no
    // neighbour dilutes it.
    EXPECT_EQ(U(64, 36), 102);
    EXPECT_EQ(V(64, 36), 240);
    EXPECT_EQ(Y(130, 72), 235);
    EXPECT_EQ(Y(639, 400), 235);
    EXPECT_EQ(Y(640, 400), 16);
    // The last pixel inside the picture, black because of the image's right half.
    EXPECT_EQ(Y(1151, 647), 16);
    EXPECT_EQ(U(200, 200), 128) << "grey has no colour";
    EXPECT_EQ(V(319, 200), 128);
    EXPECT_EQ(Y(300, 648), 16) << "below the picture";
}

TEST(CaptureScaleTest, EveryFactorMatchesTheDefinition)
{
    // Random colours, then runs of one colour, so blocks both differ and repeat.
    std::mt19937 random(7);
    std::vector<uint32_t> image(512 * 384);
    // The standard fixes mt19937's sequence for a seed, so a mismatch repeats on every machine.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (i / 512) % 3 == 0 ? image[i - i % 512] : random() & 0xFFFFFF;
    // Odd factors (3 and 7) make chroma samples straddle blocks, 2048x1152 leaves no bars, and
    // 1602 halves to an odd chroma width.
    for (const char* size : {"native", "720p", "1080p", "2160p", "2048x1152", "1602x900", "1100x700"}) {
        SCOPED_TRACE(size);
        int w = 0, h = 0;
        std::string reason;
        capture_layout l;
        ASSERT_TRUE(capture_parse_size(size, w, h, reason) && capture_layout_for(w, h, false, l, reason)) << reason;
        capture_yuv yuv;
        capture_yuv_init(yuv, l);
        capture_scale_nearest(image.data(), l, yuv);
        const reference_yuv want = scale_by_definition(image, l);
        // Vector equality compares lengths too, so the planes must have no padding.
        EXPECT_TRUE(yuv.y == want.y);
        EXPECT_TRUE(yuv.u == want.u);
        EXPECT_TRUE(yuv.v == want.v);
        // Into planes of a wider stride, painted black first: the same picture.
        std::vector<uint8_t> py(static_cast<size_t>(l.width + 64) * l.height, 0);
        // The planes start at 0, which is neither luma nor chroma black, so bars that nobody
        // paints fail the comparison.
        std::vector<uint8_t> pu(static_cast<size_t>(l.width / 2 + 32) * (l.height / 2), 0), pv(pu.size(), 0);
        const capture_planes planes = {{py.data(), pu.data(), pv.data()}, {l.width + 64, l.width / 2 + 32, l.width / 2 + 32}};
        capture_paint_black(l, planes);
        capture_scale_nearest_into(image.data(), l, yuv, planes);
        bool same = true;
        // Rows are compared one at a time because the strides differ; the padding after each row
        // is not checked.
        for (int y = 0; y < l.height; ++y)
            same = same && std::equal(want.y.begin() + static_cast<ptrdiff_t>(y) * l.width,
                                      want.y.begin() + static_cast<ptrdiff_t>(y + 1) * l.width,
                                      py.begin() + static_cast<ptrdiff_t>(y) * (l.width + 64));
        for (int y = 0; y < l.height / 2; ++y)
            same = same && std::equal(want.u.begin() + static_cast<ptrdiff_t>(y) * (l.width / 2),
                                      want.u.begin() + static_cast<ptrdiff_t>(y + 1) * (l.width / 2),
                                      pu.begin() + static_cast<ptrdiff_t>(y) * (l.width / 2 + 32)) &&
                   std::equal(want.v.begin() + static_cast<ptrdiff_t>(y) * (l.width / 2),
                              want.v.begin() + static_cast<ptrdiff_t>(y + 1) * (l.width / 2),
                              pv.begin() + static_cast<ptrdiff_t>(y) * (l.width / 2 + 32));
        EXPECT_TRUE(same);
    }
}

} // namespace
