/*
 * Checks the vector's basic operations, the winding test and the printed form on small hand-worked
 * values. The edge cases are the zero vector, a vector too short for a length tolerance, and
 * points that lie on one line.
 */
#include "math/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(Vector3d, ConstructsZeroAndSets)
{
    vector3d v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    v.set(1, 2, 3);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_FLOAT_EQ(v.length(), std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(vector3d_length(&v), v.length());
}

TEST(Vector3d, NormalizeAndNegate)
{
    vector3d zero;
    // Zero has no direction, so it must stay zero and not turn into NaN.
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    vector3d v(3, 0, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    // No tolerance: a tiny vector still becomes a unit vector.
    vector3d tiny(1e-20f, 0, 0);
    tiny.normalize();
    EXPECT_FLOAT_EQ(tiny.x, 1.0f);

    vector3d n(1, -2, 3);
    n.negate();
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(n.y, 2.0f);
    EXPECT_EQ(n.z, -3.0f);
}

TEST(Vector3d, Winding)
{
    struct row {
        vector3d a, b, c;
        bool ccw;
    };
    // k is the z part of the cross product of b - a and c - a. In the first row it is 10*10 - 0*0
    // = 100, and true is expected just where k is zero or negative.
    const row rows[] = {
        {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, false}, // k = 100
        {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, true},  // swapped: k = -100
        {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}, true},  // collinear: k = 0
        {{1, 1, 7}, {1, 1, -3}, {1, 1, 2}, true},   // one point, z ignored
    };
    for (const row& r : rows)
        EXPECT_EQ(vector3d_ccw(&r.a, &r.b, &r.c), r.ccw) << r.b.x << "," << r.b.y;
}

TEST(Vector3d, DebugFormat)
{
    testing::internal::CaptureStdout();
    vector3d(1, 2, 3).debug();
    // The third value shows rounding to three decimals: 0.0005f prints as 0.001.
    vector3d(-0.5f, 12.25f, 0.0005f).debug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vector3d::debug(1.000, 2.000, 3.000)\n"
              "vector3d::debug(-0.500, 12.250, 0.001)\n");
}

} // namespace
