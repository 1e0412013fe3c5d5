#include "classic/texture_span.h"
#include "image/gtex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The vector span writes the scalar span's pixels for any start, step and length,
// wrapping steps and negative steps included, and nothing past the span (short
// spans, all of them masked lanes, first).
TEST(TextureSpan, VectorFormMatchesTheScalarReference)
{
    const texture_span_fn avx2 = texture_span_avx2_if_available();
    if (avx2 == nullptr)
        GTEST_SKIP() << "no AVX2 on this processor";
    std::vector<uint32_t> texture(256 * 256);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    std::mt19937 rng(5);
    for (int c = 0; c < 2000; ++c) {
        const int n = c < 410 ? c % 41 : static_cast<int>(rng() % 520);
        const uint32_t u = rng(), v = rng(), du = rng() >> (rng() % 32), dv = rng() >> (rng() % 32);
        std::vector<uint32_t> want(n + 1, 7), got(n + 1, 7);
        texture_span_scalar(want.data(), n, texture.data(), u, v, du, dv);
        avx2(got.data(), n, texture.data(), u, v, du, dv);
        ASSERT_EQ(got, want) << "case " << c << " n " << n;
    }
}

// The BMI2 filler draws the plain filler's pixels: corners on and around the
// viewport's borders, single pixels, slivers, spans of every short length, texel
// coordinates far from 0 and corners beyond the 32-bit fixed-point bound; then
// seeded random triangles.
TEST(TextureSpan, Bmi2FillerMatchesThePlainOne)
{
    const textured_fill_fn bmi2 = fill_textured_bmi2_if_available();
    if (bmi2 == nullptr)
        GTEST_SKIP() << "no BMI2 on this processor";
    gtex_init_tables();
    std::vector<uint32_t> texture(256 * 256);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    const int table[][12] = {
        {0, 10, 0, 0, 1, 10, 255, 0, 1, 30, 0, 255},
        {1, 1, 5, 5, 511, 1, -300, 7, 1, 287, 1000, -1000},
        {500, 280, 0, 0, 512, 287, 256, 256, 530, 300, -256, 512},
        {5, 5, 1, 2, 6, 5, 3, 4, 5, 6, 5, 6},
        {100, 0, 0, 0, 101, 300, 40000, -40000, 100, 300, -40000, 40000},
        {10, 20, 0, 0, 25, 20, 255, 255, 10, 40, -255, 255},
        {-3000, -2000, 7, 9, 4000, 150, 16383, -16384, -3000, 2500, -16384, 16383},
        {-20000, 100, 0, 0, 20000, 101, 70000, 3, 0, 140, -5, 70000},
        {300, -40000, 9, 9, 301, 40000, 500, 500, 299, 100, -500, 20},
        {2, 1, 0, 0, 9000, 287, 65536, 65536, 1, 287, -65536, 0},
    };
    std::vector<uint32_t> want(512 * 288, 7), got(512 * 288, 7);
    auto both = [&](const int* c) {
        fill_textured_triangle_plain(want.data(), texture.data(), c[0], c[1], c[4], c[5], c[8], c[9], c[2], c[3],
                                     c[6], c[7], c[10], c[11]);
        bmi2(got.data(), texture.data(), c[0], c[1], c[4], c[5], c[8], c[9], c[2], c[3], c[6], c[7], c[10], c[11]);
    };
    for (const auto& c : table) {
        both(c);
        ASSERT_EQ(got, want) << "corner " << c[0] << "," << c[1];
    }
    std::mt19937 rng(11);
    for (int n = 0; n < 3000; ++n) {
        const int spread = n % 3 == 0 ? 40000 : n % 3 == 1 ? 700 : 40;
        const int x0 = static_cast<int>(rng() % 560) - 20, y0 = static_cast<int>(rng() % 330) - 20;
        int c[12];
        for (int k = 0; k < 3; ++k) {
            c[k * 4] = x0 + static_cast<int>(rng() % (2 * spread + 1)) - spread;
            c[k * 4 + 1] = y0 + static_cast<int>(rng() % (2 * spread + 1)) - spread;
            c[k * 4 + 2] = static_cast<int>(rng() % 4096) - 2048;
            c[k * 4 + 3] = static_cast<int>(rng() % 4096) - 2048;
        }
        both(c);
        if (n % 100 == 99) {
            ASSERT_EQ(got, want) << "case " << n;
        }
    }
    ASSERT_EQ(got, want);
}

} // namespace
