#include "classic/texture_span.h"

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

} // namespace
