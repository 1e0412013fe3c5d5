/*
 * Quaternion arithmetic, conversion to and from axis-angle and matrices, and interpolation, with
 * rotations held as unit quaternions. Sums, differences and multiply_assign normalise their
 * result; multiply and the interpolations leave the length as it falls. The logarithm and
 * exponential work on half the rotation angle, the angle that w is the cosine of.
 */
#include "math/quaternion.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float HALF_PI = 1.5707964f;
constexpr float SLERP_PI = 3.141592654f;
constexpr float SLERP_EPSILON = 0.000001f;
constexpr float AXIS_EPSILON = 0.000001f;

// Returns a new value, so the interpolations may write to an out that is also one of their inputs.
quaternion scaled_sum(float s0, const quaternion& a, float s1, const quaternion& b)
{
    return quaternion(s0 * a.w + s1 * b.w, s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z);
}

} // namespace

void quaternion::identity()
{
    w = 1.0f;
    x = y = z = 0.0f;
}

float quaternion::norm2() const
{
    return w * w + x * x + y * y + z * z;
}

void quaternion::normalize()
{
    float n = norm2();
    float f = 1.0f;
    // A zero quaternion keeps the factor 1 and stays zero instead of being divided by 0.
    if (n > 0.0f) // false for NaN as well
        f = 1.0f / std::sqrt(n);
    w *= f;
    x *= f;
    y *= f;
    z *= f;
}

void quaternion::inverse()
{
    float n = norm2();
    // The conjugate over the squared length is the inverse for any non-zero length; at exactly 1
    // the division is skipped.
    float k = (n == 1.0f) ? 1.0f : 1.0f / n;
    w = k * w;
    x = -k * x;
    y = -k * y;
    z = -k * z;
}

void quaternion::unit_conjugate()
{
    normalize();
    x = -x;
    y = -y;
    z = -z;
}

float quaternion::dot(quaternion b) const
{
    return quaternion_dot(this, &b);
}

float quaternion::cos_angle(quaternion b) const
{
    return quaternion_cos_angle(this, &b);
}

quaternion quaternion::multiply(quaternion b) const
{
    return quaternion(w * b.w - x * b.x - y * b.y - z * b.z,
                      w * b.x + x * b.w + y * b.z - z * b.y,
                      w * b.y - x * b.z + y * b.w + z * b.x,
                      w * b.z + x * b.y - y * b.x + z * b.w);
}

void quaternion::multiply_assign(quaternion b)
{
    *this = multiply(b);
    // Keeps rounding errors from building up in the length when rotations are accumulated over
    // many calls.
    normalize();
}

quaternion quaternion::add(quaternion b) const
{
    quaternion r(w + b.w, x + b.x, y + b.y, z + b.z);
    r.normalize();
    return r;
}

quaternion quaternion::subtract(quaternion b) const
{
    quaternion r(w - b.w, x - b.x, y - b.y, z - b.z);
    r.normalize();
    return r;
}

void quaternion::add_assign(quaternion b)
{
    *this = add(b);
}

void quaternion::subtract_assign(quaternion b)
{
    *this = subtract(b);
}

void quaternion::from_axis_angle(float ax, float ay, float az, float angle)
{
    // The result has unit length only for a unit axis. Normalising afterwards does not restore the
    // angle: axis (0, 0, 2) with 90 degrees becomes a turn of about 127 degrees.
    float s = std::sin(angle * 0.5f);
    w = std::cos(angle * 0.5f);
    x = ax * s;
    y = ay * s;
    z = az * s;
}

void quaternion::from_axis_angle_normalized(float ax, float ay, float az, float angle)
{
    from_axis_angle(ax, ay, az, angle);
    normalize();
}

void quaternion::to_axis_angle(float& ax, float& ay, float& az, float& angle) const
{
    quaternion c = *this;
    c.normalize();
    // Rounding can leave |w| a hair above 1 after normalising; acos would give NaN.
    float cw = c.w > 1.0f ? 1.0f : (c.w < -1.0f ? -1.0f : c.w);
    float theta = std::acos(cw);
    angle = 2.0f * theta;
    float s = std::sin(theta);
    // theta is half the rotation angle, so its sine is near 0 for no turn and for a full turn. The
    // axis is then undefined and is returned as zero, while angle keeps its value.
    if (std::fabs(s) <= AXIS_EPSILON) {
        ax = ay = az = 0.0f;
    } else {
        ax = c.x / s;
        ay = c.y / s;
        az = c.z / s;
    }
}

void quaternion::from_matrix(matrix mat)
{
    const float* m = mat.m;
    // For a rotation matrix this sum is 4w². The identity gives tr = 4, s = 0.25 and w = 1, and
    // the off-diagonal differences give the other parts.
    float tr = m[0] + m[5] + m[10] + 1.0f;
    if (tr > 0.0f) {
        float s = 0.5f / std::sqrt(tr);
        w = 0.25f / s;
        x = (m[9] - m[6]) * s;
        y = (m[2] - m[8]) * s;
        z = (m[4] - m[1]) * s;
        return;
    }
    // With w near 0, the largest diagonal element picks the component to divide by; i is its index
    // in m, not an axis number. A half turn about x has diagonal 1, -1, -1, so tr = 0, i = 0, S =
    // 2 and x = 1.
    int i = (m[5] <= m[0]) ? 0 : 5;
    if (m[10] > m[i]) {
        float S = std::sqrt(m[10] - (m[5] + m[0]) + 1.0f);
        float s = S == 0.0f ? 0.0f : 0.5f / S;
        z = 0.5f * S;
        x = (m[8] + m[2]) * s;
        y = (m[6] + m[9]) * s;
        w = (m[4] - m[1]) * s;
    } else if (i == 0) {
        float S = std::sqrt(m[0] - (m[10] + m[5]) + 1.0f);
        float s = S == 0.0f ? 0.0f : 0.5f / S;
        x = 0.5f * S;
        y = (m[1] + m[4]) * s;
        z = (m[8] + m[2]) * s;
        w = (m[9] - m[6]) * s;
    } else {
        float S = std::sqrt(m[5] - (m[0] + m[10]) + 1.0f);
        float s = S == 0.0f ? 0.0f : 0.5f / S;
        y = 0.5f * S;
        x = (m[1] + m[4]) * s;
        z = (m[6] + m[9]) * s;
        w = (m[2] - m[8]) * s;
    }
}

quaternion quaternion::log() const
{
    float len = std::sqrt(x * x + y * y + z * z);
    // atan gives a negative theta for negative w, so exp then returns the negated quaternion,
    // which is the same rotation. For w = -0.5 and len = 0.866, theta is -pi/3 and exp gives w =
    // 0.5.
    float theta = (w != 0.0f) ? std::atan(len / w) : HALF_PI;
    if (len == 0.0f)
        return quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    float f = theta / len;
    return quaternion(0.0f, f * x, f * y, f * z);
}

quaternion quaternion::exp() const
{
    float len = std::sqrt(x * x + y * y + z * z);
    // 1 is the limit of sin(len) / len at 0, so a zero vector gives the identity. w is not read.
    float s = (len > 0.0f) ? std::sin(len) / len : 1.0f;
    return quaternion(std::cos(len), s * x, s * y, s * z);
}

void quaternion::log_diff(const quaternion* b)
{
    quaternion a = *b, self = *this;
    quaternion_log_diff(&a, &self, this);
}

void quaternion::debug() const
{
    std::printf("quaternion::debug()\n");
    std::printf("wxyz(%f, %f, %f, %f)\n", w, x, y, z);
}

float quaternion_dot(const quaternion* a, const quaternion* b)
{
    return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

float quaternion_cos_angle(const quaternion* a, const quaternion* b)
{
    return quaternion_dot(a, b) / (a->norm2() * b->norm2());
}

void quaternion_log_diff(const quaternion* a, const quaternion* b, quaternion* out)
{
    quaternion ia = *a;
    ia.inverse();
    // The rotation from a to b, whose logarithm is taken below. For unit inputs c equals r.w, so
    // theta is found as in log.
    quaternion r = ia.multiply(*b);
    float c = quaternion_cos_angle(a, b);
    float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    float theta = (c != 0.0f) ? std::atan(len / c) : HALF_PI;
    float f = (len != 0.0f) ? theta / len : theta;
    *out = quaternion(0.0f, f * r.x, f * r.y, f * r.z);
}

void quaternion_slerp(const quaternion* a, const quaternion* b, float spin, float t, quaternion* out)
{
    float d = quaternion_dot(a, b);
    float s0, s1;
    // Near-parallel inputs make sin(theta) almost 0, so linear weights replace the division.
    if (1.0f - std::fabs(d) < SLERP_EPSILON) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        float theta = std::acos(d);
        // Each unit of spin adds half a circle to the arc. At t = 1 with spin = 1 the weights are
        // 0 and -1, which ends at -b, the same rotation as b.
        float phi = (spin * SLERP_PI + theta) * t;
        float st = std::sin(theta);
        s0 = std::sin(theta - phi) / st;
        s1 = std::sin(phi) / st;
    }
    *out = scaled_sum(s0, *a, s1, *b);
}

quaternion* quaternion_slerp_shortest(quaternion* out, const quaternion* a, const quaternion* b, float t)
{
    quaternion bb = *b;
    float d = quaternion_dot(a, &bb);
    // b and -b are the same rotation; negating b when the dot product is negative takes the
    // shorter arc.
    if (d < 0.0f) {
        d = -d;
        bb = quaternion(-bb.w, -bb.x, -bb.y, -bb.z);
    }
    float s0, s1;
    // A dot product rounded above 1 also takes the linear branch, so acos never gets it.
    if (1.0f - d > SLERP_EPSILON) {
        float theta = std::acos(d);
        float st = std::sin(theta);
        s0 = std::sin((1.0f - t) * theta) / st;
        s1 = std::sin(t * theta) / st;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    *out = scaled_sum(s0, *a, s1, bb);
    return out;
}

quaternion* quaternion_lerp(quaternion* out, const quaternion* a, const quaternion* b, float t)
{
    // The blend is not normalised: halfway between (1, 0, 0, 0) and (0, 1, 0, 0) the length is
    // 0.707. Callers needing a unit quaternion must normalise it.
    quaternion bb = *b;
    if (quaternion_dot(a, &bb) < 0.0f)
        bb = quaternion(-bb.w, -bb.x, -bb.y, -bb.z);
    *out = scaled_sum(1.0f - t, *a, t, bb);
    return out;
}
