/*
 * Pins down the conventions of the 16-float matrix: which element holds what, the order of
 * rotations and products, and which parts each operation clears or keeps. Inputs are small whole
 * numbers where possible, so that many results can be compared with a tolerance of 0. The
 * quaternion conversion is checked on fixed values and then by a round trip from a rotation matrix
 * and back.
 */
#include "math/matrix.h"
#include "math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tolerance of 0 asks for exact equality, which the integer-valued cases below rely on.
void expect_matrix_near(const matrix& a, const float (&e)[16], float tol = 1e-6f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], e[i], tol) << "element " << i;
}

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

matrix from_values(const float (&v)[16])
{
    matrix r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = v[i];
    return r;
}

TEST(Matrix, IdentityZeroAndConstructor)
{
    matrix a;
    expect_matrix_near(a, IDENTITY, 0);
    a.zero();
    for (float e : a.m)
        EXPECT_EQ(e, 0.0f);
    a.m[7] = 5;
    a.identity();
    expect_matrix_near(a, IDENTITY, 0);
}

TEST(Matrix, RotationCases)
{
    const float pi = 3.14159265f;
    // Each row gives the three angles, a vector and where the rotated matrix must send it.
    struct row {
        float ax, ay, az;
        vector3d in, out;
    };
    const row rows[] = {
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {0, 0, pi / 2, {1, 0, 0}, {0, -1, 0}}, // m1 = -sin
        {pi / 2, 0, 0, {0, 1, 0}, {0, 0, -1}}, // m6 = -sin
        {0, pi / 2, 0, {1, 0, 0}, {0, 0, -1}}, // m2 = -sin
        // y first, then x, then z: (1,0,0) -y-> (0,0,-1) -x-> (0,-1,0) -z-> (-1,0,0)
        {pi / 2, pi / 2, pi / 2, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const row& r : rows) {
        matrix m;
        // A stale translation is planted first, so the zero expected in m[12] shows that rotation
        // overwrites the whole matrix and not just its linear part.
        m.m[12] = 9; // replaced, translation row cleared
        m.rotation(r.ax, r.ay, r.az);
        vector3d p = m.transform(r.in);
        EXPECT_NEAR(p.x, r.out.x, 1e-6f) << r.ax << " " << r.ay << " " << r.az;
        EXPECT_NEAR(p.y, r.out.y, 1e-6f) << r.ax << " " << r.ay << " " << r.az;
        EXPECT_NEAR(p.z, r.out.z, 1e-6f) << r.ax << " " << r.ay << " " << r.az;
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
}

TEST(Matrix, MultiplyConventions)
{
    const float av[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float bv[16] = {2, 0, 1, 3, 1, 3, 0, 5, 0, 1, 4, 7, 11, 12, 13, 1};
    matrix a = from_values(av), b = from_values(bv);

    // multiply: linear part B * A, translations dropped, fourth column cleared.
    matrix r = a.multiply(b);
    // Each element is a row of B times a column of A: the first is 2*1 + 0*5 + 1*9 = 11. The last
    // rows of both inputs, such as 11, 12, 13 in B, play no part.
    const float mul[16] = {2 * 1 + 0 * 5 + 1 * 9, 2 * 2 + 0 * 6 + 1 * 10, 2 * 3 + 0 * 7 + 1 * 11, 0,
                           1 * 1 + 3 * 5 + 0 * 9, 1 * 2 + 3 * 6 + 0 * 10, 1 * 3 + 3 * 7 + 0 * 11, 0,
                           0 * 1 + 1 * 5 + 4 * 9, 0 * 2 + 1 * 6 + 4 * 10, 0 * 3 + 1 * 7 + 4 * 11, 0,
                           0, 0, 0, 1};
    expect_matrix_near(r, mul, 0);
    expect_matrix_near(a, av, 0); // unchanged

    // multiply_assign: rows of A times B, fourth column as an affine column, last row 0 0 0 1.
    matrix c = a;
    c.multiply_assign(b);
    // Here the order is reversed, and the old fourth column of A is added to the new one: element
    // 3 is 1*3 + 2*5 + 3*7 + 4 = 38.
    const float ma[16] = {1 * 2 + 2 * 1 + 3 * 0, 1 * 0 + 2 * 3 + 3 * 1, 1 * 1 + 2 * 0 + 3 * 4, 1 * 3 + 2 * 5 + 3 * 7 + 4,
                          5 * 2 + 6 * 1 + 7 * 0, 5 * 0 + 6 * 3 + 7 * 1, 5 * 1 + 6 * 0 + 7 * 4, 5 * 3 + 6 * 5 + 7 * 7 + 8,
                          9 * 2 + 10 * 1 + 11 * 0, 9 * 0 + 10 * 3 + 11 * 1, 9 * 1 + 10 * 0 + 11 * 4, 9 * 3 + 10 * 5 + 11 * 7 + 12,
                          0, 0, 0, 1};
    expect_matrix_near(c, ma, 0);

    // Two pure translations multiply to the identity.
    matrix t1, t2;
    // The offsets differ in axis and sign, so a translation that leaked through multiply would
    // show in m[12] or m[13].
    t1.m[12] = 4;
    t2.m[13] = -2;
    expect_matrix_near(t1.multiply(t2), IDENTITY, 0);
}

TEST(Matrix, AddSubtract)
{
    const float av[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    matrix a = from_values(av), one;
    matrix s = a.add(one);
    matrix d = a.subtract(one);
    for (int i = 0; i < 16; ++i) {
        // Elements 0, 5, 10 and 15 are the diagonal, the places where the default matrix holds 1.
        float id = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(s.m[i], av[i] + id);
        EXPECT_EQ(d.m[i], av[i] - id);
    }
    expect_matrix_near(a, av, 0);
    a.add_assign(one);
    expect_matrix_near(a, s.m, 0);
    a.subtract_assign(one);
    // a holds the sum at this point, so one subtraction restores the start and the second reaches
    // the difference: element 0 goes 1, 2, 1, 0.
    a.subtract_assign(one);
    expect_matrix_near(a, d.m, 0);
}

TEST(Matrix, TranslationAndTransform)
{
    matrix m;
    vector3d t(1, 2, 3);
    // The call returns the pointer it was given.
    EXPECT_EQ(m.set_translation(&t), &t);
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    // Transforming the origin leaves just the translation, which shows that transform adds it.
    vector3d o = m.transform(vector3d());
    EXPECT_EQ(o.x, 1.0f);
    EXPECT_EQ(o.y, 2.0f);
    EXPECT_EQ(o.z, 3.0f);

    // Translation goes through the linear part; m15 is left alone.
    matrix s;
    s.m[0] = 2;
    s.m[5] = 3;
    s.m[10] = 4;
    s.m[15] = 7;
    s.set_translation(&t);
    // The vector (1, 2, 3) is scaled by the diagonal 2, 3, 4 before it is stored, giving 2, 6, 12.
    EXPECT_EQ(s.m[12], 2.0f);
    EXPECT_EQ(s.m[13], 6.0f);
    EXPECT_EQ(s.m[14], 12.0f);
    EXPECT_EQ(s.m[15], 7.0f);
}

TEST(Matrix, FromQuaternion)
{
    matrix m;
    // The identity expected below has 0 here, so from_quaternion must clear an old translation.
    m.m[12] = 5;
    m.from_quaternion(quaternion(1, 0, 0, 0));
    expect_matrix_near(m, IDENTITY, 0);

    // Half turn about z.
    m.from_quaternion(quaternion(0, 0, 0, 1));
    const float rz[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expect_matrix_near(m, rz, 0);

    // Round trip through quaternion::from_matrix.
    matrix r;
    r.rotation(0.3f, -0.7f, 1.1f);
    quaternion q;
    q.from_matrix(r);
    matrix back;
    back.from_quaternion(q);
    // The looser tolerance allows for rounding in two conversions.
    expect_matrix_near(back, r.m, 1e-5f);
}

TEST(Matrix, DebugFormat)
{
    // The negative last value shows that the sign is printed.
    const float av[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -16};
    matrix a = from_values(av);
    testing::internal::CaptureStdout();
    a.debug();
    // Each printed line steps through the array by four, so the first line shows m[0], m[4], m[8]
    // and m[12], and the translation appears as the last column.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "matrix::debug()\n"
              "[1.000\t5.000\t9.000\t13.000]\n"
              "[2.000\t6.000\t10.000\t14.000]\n"
              "[3.000\t7.000\t11.000\t15.000]\n"
              "[4.000\t8.000\t12.000\t-16.000]\n");
}

} // namespace
