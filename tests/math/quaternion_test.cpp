/*
 * Checks quaternion arithmetic, conversions, logarithms and interpolation against values worked
 * out by hand, with components in the order w, x, y, z. Several operations normalise their result
 * and others leave it as it is, and the expected values tell the two apart. Conversions to and
 * from matrices and logarithms are also checked by round trips. The free functions take pointers,
 * and some are compared with the member that does the same work.
 */
#include "math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
// Half of the square root of 2, the size of both parts when two perpendicular unit quaternions are
// blended equally.
const float R2 = std::sqrt(0.5f);

void expect_q(const quaternion& q, float w, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(q.w, w, tol);
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
}

TEST(Quaternion, NormalizeInverseConjugate)
{
    // Inverting divides the conjugate by the squared length: for (0, 3, 0, 4) that is 25, so x
    // becomes -3/25 = -0.12 and z becomes -4/25 = -0.16.
    struct row {
        quaternion in;
        quaternion normalized, inverted;
    };
    const row rows[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, // inverse of 0: 1/0 scales 0s -> NaN checked below
        {{2, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0, 0, 0}},
        {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}, {0, -0.12f, 0, -0.16f}},
    };
    for (const row& r : rows) {
        quaternion n = r.in;
        n.normalize();
        expect_q(n, r.normalized.w, r.normalized.x, r.normalized.y, r.normalized.z);
        // A zero quaternion has no inverse, so that row checks normalize alone, which must leave
        // it at zero.
        if (r.in.norm2() == 0.0f)
            continue;
        quaternion i = r.in;
        i.inverse();
        expect_q(i, r.inverted.w, r.inverted.x, r.inverted.y, r.inverted.z);
    }
    quaternion c(0, 3, 0, 4);
    // The result has length 1 as well as a flipped vector part: 3 and 4 become -0.6 and -0.8.
    c.unit_conjugate();
    expect_q(c, 0, -0.6f, 0, -0.8f);
    // A length that is not a number must not spread to the other components.
    quaternion nan(NAN, 1, 1, 1);
    nan.normalize(); // factor 1
    EXPECT_EQ(nan.x, 1.0f);
}

TEST(Quaternion, ProductsAndSums)
{
    quaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
    expect_q(i.multiply(j), 0, 0, 0, 1, 0); // i j = k
    expect_q(j.multiply(i), 0, 0, 0, -1, 0); // j i = -k
    quaternion q(2, 0, 0, 0);
    // The plain product is (0, 0, 6, 0); the expected 1 shows that the result is normalised.
    q.multiply_assign(quaternion(0, 0, 3, 0));
    expect_q(q, 0, 0, 1, 0);

    quaternion a(1, 0, 0, 0), b(0, 0, 0, 1);
    // The sum (1, 0, 0, 1) has length sqrt(2), so after normalising both parts are R2.
    expect_q(a.add(b), R2, 0, 0, R2);
    expect_q(a.subtract(b), R2, 0, 0, -R2);
    a.add_assign(b);
    expect_q(a, R2, 0, 0, R2);
    a.subtract_assign(b);
    // Taking b from (R2, 0, 0, R2) leaves about (0.707, 0, 0, -0.293), which is then scaled back
    // to length 1.
    EXPECT_GT(a.w, 0.0f);
    EXPECT_NEAR(a.norm2(), 1.0f, 1e-6f);

    quaternion c(1, 2, 3, 4), d(2, 0, 1, 0);
    EXPECT_EQ(c.dot(d), 5.0f);
    EXPECT_EQ(quaternion_dot(&c, &d), 5.0f);
    EXPECT_FLOAT_EQ(c.cos_angle(d), 5.0f / (30.0f * 5.0f));
    EXPECT_FLOAT_EQ(quaternion_cos_angle(&c, &d), 5.0f / 150.0f);
}

TEST(Quaternion, AxisAngle)
{
    quaternion q;
    // The quaternion holds the cosine and sine of half the angle, so a half turn gives w = 0 and
    // the axis itself as the vector part.
    q.from_axis_angle(0, 0, 1, PI);
    expect_q(q, 0, 0, 0, 1);
    q.from_axis_angle(0, 0, 2, PI); // axis used as given
    expect_q(q, 0, 0, 0, 2);
    q.from_axis_angle_normalized(0, 0, 2, PI);
    expect_q(q, 0, 0, 0, 1);

    float x, y, z, angle;
    quaternion id(1, 0, 0, 0);
    // The identity has no axis, and the zeros expected here fix what the caller gets instead.
    id.to_axis_angle(x, y, z, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);

    quaternion r;
    r.from_axis_angle(0, 1, 0, 1.2f);
    quaternion scaled(r.w * 3, r.x * 3, r.y * 3, r.z * 3); // works on a normalised copy
    scaled.to_axis_angle(x, y, z, angle);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);

    // |w| just above 1 after normalising must not give NaN.
    quaternion near_id(1.0f, 1e-30f, 0, 0);
    near_id.to_axis_angle(x, y, z, angle);
    EXPECT_FALSE(std::isnan(angle));
}

TEST(Quaternion, FromMatrixCases)
{
    struct row {
        float m0, m5, m10;
        quaternion expected;
    };
    // The off-diagonal elements stay zero, so the diagonal alone picks the branch: the trace is 3
    // in the first row and -1 in the others, where the largest element decides.
    const row rows[] = {
        {1, 1, 1, {1, 0, 0, 0}},    // trace case
        {-1, -1, 1, {0, 0, 0, 1}},  // z case
        {1, -1, -1, {0, 1, 0, 0}},  // x case
        {-1, 1, -1, {0, 0, 1, 0}},  // y case
    };
    for (const row& r : rows) {
        matrix m;
        m.m[0] = r.m0;
        m.m[5] = r.m5;
        m.m[10] = r.m10;
        quaternion q;
        q.from_matrix(m);
        expect_q(q, r.expected.w, r.expected.x, r.expected.y, r.expected.z);
    }
    // Round trip from a general rotation.
    quaternion a;
    a.from_axis_angle_normalized(1, 2, -1, 2.5f);
    matrix m;
    m.from_quaternion(a);
    quaternion b;
    b.from_matrix(m);
    // q and -q describe the same rotation, so the sign is aligned before the components are
    // compared.
    if (b.w * a.w < 0)
        b = quaternion(-b.w, -b.x, -b.y, -b.z);
    expect_q(b, a.w, a.x, a.y, a.z, 1e-5f);
}

TEST(Quaternion, LogExp)
{
    expect_q(quaternion(1, 0, 0, 0).log(), 0, 0, 0, 0, 0);
    expect_q(quaternion(0, 0, 0, 0).exp(), 1, 0, 0, 0, 0);
    quaternion q;
    q.from_axis_angle_normalized(0.3f, -0.4f, 0.5f, 1.3f);
    // exp undoes log for a unit quaternion whose half angle is below pi, here 0.65.
    quaternion back = q.log().exp();
    expect_q(back, q.w, q.x, q.y, q.z, 1e-6f);
    // w = 0: theta is a quarter turn.
    quaternion k(0, 0, 0, 1);
    expect_q(k.log(), 0, 0, 0, 1.5707964f);

    // log_diff of equal unit quaternions is zero.
    quaternion a = q, b = q, out;
    quaternion_log_diff(&a, &b, &out);
    expect_q(out, 0, 0, 0, 0, 1e-6f);
    // log(b^-1 a) for a quarter turn about z from the identity: half angle pi/4 on z.
    quaternion id(1, 0, 0, 0), rz;
    rz.from_axis_angle(0, 0, 1, PI / 2);
    quaternion_log_diff(&id, &rz, &out);
    expect_q(out, 0, 0, 0, PI / 4, 1e-6f);
    // The object stands in for the second argument of the free function and is overwritten with
    // the result.
    rz.log_diff(&id);
    expect_q(rz, 0, 0, 0, PI / 4, 1e-6f);
}

TEST(Quaternion, Interpolation)
{
    quaternion a(1, 0, 0, 0), b(0, 0, 0, 1), out;
    quaternion_slerp(&a, &b, 0, 0.5f, &out);
    expect_q(out, R2, 0, 0, R2);
    // With 1 as the third argument the first endpoint counts as negated, so the midpoint lies
    // between -a and b and w changes sign.
    quaternion_slerp(&a, &b, 1, 0.5f, &out);
    expect_q(out, -R2, 0, 0, R2);
    quaternion_slerp(&a, &a, 0, 0.3f, &out); // linear fallback
    expect_q(out, 1, 0, 0, 0);

    quaternion nb(-0.6f, 0, 0, -0.8f); // dot < 0: taken as (0.6, 0, 0, 0.8)
    EXPECT_EQ(quaternion_slerp_shortest(&out, &a, &nb, 0.5f), &out);
    // Halfway between (1, 0, 0, 0) and (0.6, 0, 0, 0.8) is (0.8, 0, 0, 0.4), and dividing by its
    // length 0.894427 gives these values.
    expect_q(out, 0.894427f, 0, 0, 0.447214f);
    EXPECT_EQ(nb.z, -0.8f); // the caller's b is left alone
    quaternion_slerp_shortest(&out, &a, &a, 0.25f);
    expect_q(out, 1, 0, 0, 0);

    EXPECT_EQ(quaternion_lerp(&out, &a, &nb, 0.5f), &out);
    // The negative dot product flips nb here too: w is (1 + 0.6) / 2 = 0.8 and z is 0.8 / 2 = 0.4.
    expect_q(out, 0.8f, 0, 0, 0.4f); // not normalised
    quaternion_lerp(&out, &a, &b, 0.25f);
    expect_q(out, 0.75f, 0, 0, 0.25f);
}

TEST(Quaternion, DebugFormat)
{
    testing::internal::CaptureStdout();
    quaternion(1, -0.5f, 0.25f, 2).debug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quaternion::debug()\nwxyz(1.000000, -0.500000, 0.250000, 2.000000)\n");
}

} // namespace
