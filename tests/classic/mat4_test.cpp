/*
 * Checks the 4x4 matrix functions by building a matrix, sending points through it and comparing
 * the results with values worked out by hand. Points are row vectors multiplied from the left, so
 * each rotate, translate or scale call acts after what the matrix already holds. Results that pass
 * through a sine or cosine are compared within 1e-6, the others mostly exactly.
 */
#include "classic/mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_point(const float m[16], float x, float y, float z, float ex, float ey, float ez)
{
    const float in[3] = {x, y, z};
    float out[3];
    mat4_transform(m, in, out);
    EXPECT_NEAR(out[0], ex, 1e-6f);
    EXPECT_NEAR(out[1], ey, 1e-6f);
    EXPECT_NEAR(out[2], ez, 1e-6f);
}

TEST(ClassicMat4, RotateByZeroLeavesTheMatrix)
{
    float m[16];
    // Uneven values from -3.5 to 19 make a misplaced element show up.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i * 3 - 7) * 0.5f;
    float before[16];
    mat4_copy(m, before);
    mat4_rotate(m, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], before[i]) << i;
}

// Rows of a rotation act on row vectors from the left: (x, y, z, 1) * M.
struct rotation_case {
    float ax, ay, az;
    float x, y, z, ex, ey, ez;
};

TEST(ClassicMat4, RotationsOnTheIdentity)
{
    // A quarter turn as a float; its cosine is not exactly 0, hence the tolerance in expect_point.
    const float q = 1.5707963705f;
    const rotation_case cases[] = {
        {0, q, 0, 1, 0, 0, 0, 0, -1},
        {q, 0, 0, 0, 1, 0, 0, 0, 1},
        {0, 0, q, 1, 0, 0, 0, 1, 0},
        {q, q, 0, 0, 1, 0, 1, 0, 0}, // Rx first, then Ry
    };
    for (const rotation_case& c : cases) {
        float m[16];
        mat4_identity(m);
        mat4_rotate(m, c.ax, c.ay, c.az);
        expect_point(m, c.x, c.y, c.z, c.ex, c.ey, c.ez);
    }
}

TEST(ClassicMat4, TranslateAndScaleApplyAfterWhatTheMatrixHolds)
{
    float m[16];
    mat4_identity(m);
    mat4_translate(m, 1, 2, 3);
    expect_point(m, 0, 0, 0, 1, 2, 3);
    mat4_scale(m, 2, 2, 2);
    // The point (1, 0, 0) moves to (2, 2, 3) and then doubles to (4, 4, 6).
    expect_point(m, 1, 0, 0, 4, 4, 6);
    // Scaling also doubles the translation already stored in elements 12 to 14.
    EXPECT_EQ(m[12], 2.0f);
    EXPECT_EQ(m[14], 6.0f);
}

TEST(ClassicMat4, MulIsRowByColumn)
{
    float a[16], b[16], out[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    mat4_mul(a, b, out);
    // (row 1 of a) . (column 2 of b) = 5*14 + 6*10 + 7*6 + 8*2
    EXPECT_EQ(out[6], 188.0f);
    EXPECT_EQ(out[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4.0f);
}

TEST(ClassicMat4, TransformWritesOnlyThreeValuesAndMayWorkInPlace)
{
    float m[16];
    mat4_identity(m);
    mat4_rotate_z(m, 1.5707963705f);
    mat4_translate(m, 10, 0, 0);
    // The 99 is a marker that must survive, since the transform may write three values only.
    float p[4] = {1, 0, 0, 99};
    // Input and output are the same array, so the inputs must be read before they are overwritten:
    // (1, 0, 0) turns to (0, 1, 0) and moves to (10, 1, 0).
    mat4_transform(m, p, p);
    EXPECT_NEAR(p[0], 10.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    EXPECT_EQ(p[3], 99.0f);
}

} // namespace
