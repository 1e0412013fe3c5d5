/*
 * Checks the tunnel effect, which looks up an angle and a distance for each pixel around the
 * centre and uses them, shifted by dv and du, as texture column and row. The lookup tables are
 * filled before each test and then read both directly and through the drawing calls. The fast
 * version is compared with the reference one on whole images, for each instruction set that can be
 * selected and for odd sizes and extreme offsets.
 */
#include "image/tunnel.h"

#include "image/combine.h"

#include "guarded_image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TunnelTest : ::testing::Test {
    void SetUp() override
    {
        gtex_init_tables();
        gtex_init_tunnel_tables();
    }
};

// The tables are stored column by column, 288 entries each, with the origin at the screen centre:
// (0, 0) is entry 256 * 288 + 144 = 73872.
int table_index(int x, int y) { return (x + 256) * 288 + (y + 144); }

TEST_F(TunnelTest, TablesHoldAngleAndDistance)
{
    struct table_case {
        int x, y, angle, distance;
    };
    const table_case cases[] = {
        {0, 0, 0, 0},
        {0, 100, 128, 100},   // pi / 2 * 81.65 = 128.2
        {-1, 0, 0, 1},        // pi * 81.65 = 256.5: 256, low byte 0
        {-1, -1, 64, 1},      // -3 pi / 4 * 81.65 = -192.4: -192, low byte 64
        {3, 4, 75, 5},        // atan2(4, 3) * 81.65 = 75.7
        {-256, -144, 42, 37}, // -2.6288 * 81.65 = -214.6: -214, low byte 42; 293.7 wraps to 37
    };
    for (const auto& c : cases) {
        const int i = table_index(c.x, c.y);
        EXPECT_EQ(tunnel_distance[i], c.distance) << c.x << "," << c.y;
        EXPECT_EQ(tunnel_angle[i], c.angle) << c.x << "," << c.y;
    }
}

TEST_F(TunnelTest, CentreReadsTheTextureOrigin)
{
    guarded_image tex(256, 256), dst(512, 288);
    tex.randomize(1);
    gtex_tunnel(dst.img, tex.img, 0, 0);
    EXPECT_EQ(dst.at(256, 144), tex.at(0, 0));
    // du moves along the tunnel (texture rows), dv turns it (texture columns).
    gtex_tunnel(dst.img, tex.img, 5, 7);
    EXPECT_EQ(dst.at(256, 144), tex.at(7, 5));
    gtex_tunnel(dst.img, tex.img, -20500, 10250); // the timeline's (-100 t, 50 t) at t = 205
    // Offsets wrap by their low byte, negative ones too: 10250 gives column 10 and -20500 gives
    // row 236.
    EXPECT_EQ(dst.at(256, 144), tex.at(10250 & 255, -20500 & 255));
}

TEST_F(TunnelTest, FastEqualsTheColumnTablesAndStaysInside)
{
    struct tunnel_case {
        int dw, dh, tw, th, du, dv;
    };
    const tunnel_case cases[] = {
        {512, 288, 256, 256, 0, 0},     {512, 288, 256, 256, -20500, 10250}, {512, 288, 256, 256, 2147483647, -2147483647},
        {512, 288, 512, 256, 3, 4},     {100, 50, 256, 256, 1, 2},           {512, 400, 256, 256, 9, 9},
        {600, 300, 256, 256, 9, 9},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.dw) + "x" + std::to_string(c.dh) + " du " + std::to_string(c.du);
        guarded_image tex(c.tw, c.th), ref(c.dw, c.dh, 0x77u);
        tex.randomize(2);
        gtex_tunnel_reference(ref.img, tex.img, c.du, c.dv);
        const combine_isa saved = combine_active_isa();
        for (combine_isa isa : {combine_isa::scalar, combine_isa::sse2, combine_isa::avx2}) {
            if (!combine_use_isa(isa))
                continue;
            // Both images start with the same fill, so a pixel that one version draws and the
            // other leaves alone shows up as a difference.
            guarded_image fast(c.dw, c.dh, 0x77u);
            gtex_tunnel(fast.img, tex.img, c.du, c.dv);
            ASSERT_TRUE(images_equal(fast.img.pixels, ref.img.pixels, c.dw, c.dh, "tunnel"))
                << what << " " << combine_isa_name(isa);
            EXPECT_TRUE(fast.guards_intact()) << what;
        }
        combine_use_isa(saved);
    }
}

TEST_F(TunnelTest, ATextureTooSmallDrawsNothing)
{
    // Table bytes reach 255, past a 128-wide texture, so the call must leave the whole target at
    // its fill.
    guarded_image tex(128, 128, 0x11u), dst(512, 288, 0x77u);
    gtex_tunnel(dst.img, tex.img, 0, 0);
    for (int i = 0; i < dst.img.count; ++i)
        ASSERT_EQ(dst.img.pixels[i], 0x77u);
}

} // namespace
