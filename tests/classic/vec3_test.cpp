/*
 * Covers in-place normalisation, a dot product of the normalised vectors, a right-handed cross
 * product, and zero input staying zero instead of turning into NaN.
 */
#include "classic/vec3.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassicVec3, NormaliseDotAndCross)
{
    // Lengths 5 and 2 give (0.6, 0, 0.8) and (0, 0, 1).
    float a[3] = {3, 0, 4}, b[3] = {0, 0, 2}, d = 0;
    vec3_dot_normalised(a, b, &d);
    EXPECT_FLOAT_EQ(a[0], 0.6f);
    EXPECT_FLOAT_EQ(b[2], 1.0f);
    EXPECT_FLOAT_EQ(d, 0.8f);

    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    float z[3];
    vec3_cross(x, y, z);
    EXPECT_EQ(z[0], 0.0f);
    EXPECT_EQ(z[1], 0.0f);
    EXPECT_EQ(z[2], 1.0f);
}

TEST(ClassicVec3, ZeroVectorStaysZero)
{
    float v[3] = {0, 0, 0};
    vec3_normalise(v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
}

} // namespace
