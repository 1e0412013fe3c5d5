#include "image/blur.h"
#include "image/blur_simd.h"
#include "image/combine.h"

#include "guarded_image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BlurTest : ::testing::Test {
    void SetUp() override { gtex_init_tables(); }
};

TEST_F(BlurTest, RadiusZeroCopiesColoursOfInnerRows)
{
    guarded_image src(512, 288), dst(512, 288, 0x12345678u);
    src.randomize(3);
    gtex_blur_horizontal(dst.img, src.img, 0);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint32_t want = (y == 0 || y == 287) ? 0x12345678u : (src.at(x, y) & 0x00FFFFFFu);
            ASSERT_EQ(dst.at(x, y), want) << x << "," << y;
        }
}

TEST_F(BlurTest, WindowEndsAtThePixelAndCentresByHalfTheRadius)
{
    // One white pixel at the start of row 5, radius 3: the four windows holding it end at
    // its index and the three after; the centred result moves one pixel left, so the
    // first lands at the end of row 4.
    guarded_image src(512, 288), dst(512, 288);
    src.img.pixels[5 * 512] = 0x00FFFFFFu;
    gtex_blur_horizontal(dst.img, src.img, 3);
    const uint32_t quarter = 0x003F3F3Fu; // 255 / 4, toward zero
    EXPECT_EQ(dst.at(511, 4), quarter);
    EXPECT_EQ(dst.at(0, 5), quarter);
    EXPECT_EQ(dst.at(2, 5), quarter);
    EXPECT_EQ(dst.at(3, 5), 0u);
    EXPECT_EQ(dst.at(510, 4), 0u);
    // The shifted form keeps the window where it is and moves it by (dx, dy).
    guarded_image out(512, 288);
    gtex_blur_shifted(out.img, src.img, 2, 1, 3);
    EXPECT_EQ(out.at(2, 6), quarter);
    EXPECT_EQ(out.at(5, 6), quarter);
    EXPECT_EQ(out.at(6, 6), 0u);
    EXPECT_EQ(out.at(1, 6), 0u);
}

TEST_F(BlurTest, FastEqualsReferenceAndStaysInside)
{
    struct blur_case {
        int width, height, src_height;
        int radius, dx, dy;
        bool shifted;
    };
    const blur_case cases[] = {
        {512, 288, 288, 0, 0, 0, false},     {512, 288, 288, 1, 0, 0, false},
        {512, 288, 288, 16, 0, 0, false},    {512, 288, 288, 32, 0, 0, false},
        {512, 288, 288, 31, 0, 0, true},     {512, 288, 288, 8, 3, -2, true},
        {512, 288, 288, 5, -700, 5, true},   {512, 288, 288, 5, 0, 300, true},
        {512, 288, 288, 9, 10000, 0, true},  {512, 288, 288, 2, -5, -400, true},
        {512, 288, 288, 511, 0, 0, false},   {512, 288, 288, 512, 0, 0, false},
        {512, 40, 40, 600, 0, 0, false},   {512, 20, 20, 3000, 7, 0, true},    {512, 20, 20, 5000, 0, 0, false},
        {512, 288, 100, 4, 0, 0, false},     {512, 384, 384, 6, 0, 0, false},
        {512, 400, 400, 6, 0, 0, false},     {100, 50, 50, 7, 0, 0, false},
        {600, 20, 20, 7, 0, 0, false},       {512, 288, 288, -1, 0, 0, false},
        {512, 288, 288, -50, 1, 1, true},    {512, 3, 3, 2, 0, 0, false},
    };
    const combine_isa saved = combine_active_isa();
    for (const auto& c : cases) {
        const std::string what = "w " + std::to_string(c.width) + " h " + std::to_string(c.height) + " src h " +
                                 std::to_string(c.src_height) + " r " + std::to_string(c.radius) + " d " +
                                 std::to_string(c.dx) + "," + std::to_string(c.dy);
        guarded_image src(c.width, c.src_height), ref(c.width, c.height, 0x0A0B0C0Du);
        src.randomize(static_cast<uint32_t>(c.radius + 1000));
        if (c.shifted)
            gtex_blur_shifted_reference(ref.img, src.img, c.dx, c.dy, c.radius);
        else
            gtex_blur_horizontal_reference(ref.img, src.img, c.radius);
        EXPECT_TRUE(ref.guards_intact()) << what;
        for (combine_isa isa : {combine_isa::scalar, combine_isa::sse2, combine_isa::avx2}) {
            if (!combine_use_isa(isa))
                continue;
            guarded_image fast(c.width, c.height, 0x0A0B0C0Du);
            if (c.shifted)
                gtex_blur_shifted(fast.img, src.img, c.dx, c.dy, c.radius);
            else
                gtex_blur_horizontal(fast.img, src.img, c.radius);
            ASSERT_TRUE(images_equal(fast.img.pixels, ref.img.pixels, c.width, c.height, "blur"))
                << what << " " << combine_isa_name(isa);
            EXPECT_TRUE(fast.guards_intact()) << what << " " << combine_isa_name(isa);
        }
    }
    combine_use_isa(saved);
}

TEST_F(BlurTest, FloatReciprocalDividesExactly)
{
    // Every window sum (0 .. 255 n) divided by n through the float reciprocal, for all n up
    // to 300 and a spread of n up to the largest that the row kernels take.
    std::vector<int> ns;
    for (int n = 1; n <= 300; ++n)
        ns.push_back(n);
    for (int n = 301; n < BLUR_SIMD_MAX_N; n += 61)
        ns.push_back(n);
    for (int n : {511, 512, 513, 1023, 1024, 1025, 2047, 2048, 2049, 3000, 4093, 4095, BLUR_SIMD_MAX_N})
        ns.push_back(n);
    for (int n : ns) {
        const float r = blur_reciprocal(n);
        for (int x = 0; x <= 255 * n; ++x) {
            const float q = static_cast<float>(x) * r;
            if (static_cast<int>(q) != x / n)
                FAIL() << x << " / " << n << " gave " << static_cast<int>(q);
        }
    }
}

TEST_F(BlurTest, NegativeRadiusActsAsZero)
{
    guarded_image src(512, 8), a(512, 8), b(512, 8);
    src.randomize(9);
    gtex_blur_horizontal(a.img, src.img, -1);
    gtex_blur_horizontal(b.img, src.img, 0);
    EXPECT_EQ(a.block, b.block);
}

TEST_F(BlurTest, SourceOutsideReadsAsBlack)
{
    // Radius 600 at row 1 reaches before the first pixel: the sum holds only what is there.
    guarded_image src(512, 4, 0x00FFFFFFu), dst(512, 4);
    gtex_blur_shifted(dst.img, src.img, 0, 0, 600);
    // Window of (0, 1) covers indices -88 .. 512: 513 white pixels of 601.
    EXPECT_EQ(dst.at(0, 1), (255u * 513 / 601) * 0x010101u);
    EXPECT_TRUE(dst.guards_intact());
}

TEST_F(BlurTest, InPlaceFollowsTheLiteralOrder)
{
    guarded_image a(512, 32), b(512, 32);
    a.randomize(4);
    b.randomize(4);
    gtex_blur_horizontal(a.img, a.img, 9);
    gtex_blur_horizontal_reference(b.img, b.img, 9);
    EXPECT_TRUE(images_equal(a.img.pixels, b.img.pixels, 512, 32, "blur in place"));
}

} // namespace
