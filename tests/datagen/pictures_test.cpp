// Painted textures and sprite: seamless tiling, the light's shape, and the
// alpha levels of the blended pictures.
#include "datagen/pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

int channel_difference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d += std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255));
    return d;
}

// Mean difference between neighbouring texels across the wrap (last column to
// first, last row to first) and inside the picture.
void seam_and_inner(const painted& p, double& seam, double& inner)
{
    auto at = [&](int x, int y) { return p.pixels[(size_t)y * p.width + x]; };
    double s = 0, i = 0;
    for (int k = 0; k < p.width; ++k) {
        s += channel_difference(at(p.width - 1, k), at(0, k));
        s += channel_difference(at(k, p.height - 1), at(k, 0));
        i += channel_difference(at(p.width / 2 - 1, k), at(p.width / 2, k));
        i += channel_difference(at(k, p.height / 2 - 1), at(k, p.height / 2));
    }
    seam = s / (2.0 * p.width);
    inner = i / (2.0 * p.width);
}

} // namespace

TEST(datagen_pictures, textures_are_256_square_and_tile_without_a_seam)
{
    for (painted (*paint)() : {paint_tunnel_texture, paint_morph_texture, paint_rock_texture}) {
        painted p = paint();
        ASSERT_EQ(p.width, 256);
        ASSERT_EQ(p.height, 256);
        double seam, inner;
        seam_and_inner(p, seam, inner);
        EXPECT_LT(seam, inner * 1.5 + 4.0);
    }
}

TEST(datagen_pictures, light_sprite_is_round_bright_in_the_middle_and_black_in_the_corners)
{
    painted p = paint_light_sprite();
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    auto level = [&](int x, int y) { return (int)((p.pixels[(size_t)y * 32 + x] >> 16) & 255); };
    EXPECT_GT(level(16, 16), 200);
    for (int c : {0, 31})
        for (int r : {0, 31})
            EXPECT_EQ(p.pixels[(size_t)r * 32 + c], 0u);
    // Symmetric left to right; the glint above the centre tells top from bottom.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(level(x, y), level(31 - x, y));
    EXPECT_GT(level(16, 10), level(16, 21));
}

TEST(datagen_pictures, alpha_levels_cover_the_text_and_leave_the_middle_of_the_accident_clear)
{
    painted g = paint_greets_alpha(), a = paint_accident_alpha();
    ASSERT_EQ(g.pixels.size(), 512u * 288u);
    auto alpha = [](const painted& p, int x, int y) { return (int)(p.pixels[(size_t)y * 512 + x] >> 24); };
    EXPECT_EQ(alpha(g, 2, 2), 0);
    EXPECT_GT(alpha(g, 256, 150), 100); // the panel darkens the middle
    EXPECT_EQ(alpha(a, 256, 144), 0);   // the scene shows through
    EXPECT_GT(alpha(a, 256, 10), 100);  // the hazard bands cover it
    for (uint32_t px : g.pixels)
        ASSERT_EQ(px & 0xFFFFFFu, 0u); // levels only, in the top byte
}
