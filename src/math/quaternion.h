// quaternion: rotation type, w (scalar) first, then the vector part x, y, z.
// A unit quaternion (cos(a/2), sin(a/2) * axis) rotates by a radians about axis.
// Products are Hamilton products. The default constructor leaves the fields
// unset; callers set them, usually with identity().
// The scene's rotation keys are quaternions; matrix::from_quaternion turns one into a
// matrix.
#pragma once
#include "math/matrix.h"

struct quaternion {
    float w;
    float x;
    float y;
    float z;

    // Fields left unset (see above).
    quaternion() = default;
    // From w (scalar part), x, y, z.
    quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

    // (1, 0, 0, 0): no rotation.
    void identity();
    // Scales by 1/sqrt(norm2); a norm of 0 or less (or NaN) leaves it as it is.
    void normalize();
    // w*w + x*x + y*y + z*z.
    float norm2() const;
    // (w, -x, -y, -z) / norm2, skipping the division when norm2 is exactly 1.
    void inverse();
    // (w, -x, -y, -z): the inverse of a unit quaternion.
    void unit_conjugate();
    // Four-component dot product with b.
    float dot(quaternion b) const;
    // dot / (norm2(this) * norm2(b)).
    float cos_angle(quaternion b) const;
    // this * b; this unchanged.
    quaternion multiply(quaternion b) const;
    // this = normalize(this * b).
    void multiply_assign(quaternion b);
    quaternion add(quaternion b) const;      // normalize(this + b)
    quaternion subtract(quaternion b) const; // normalize(this - b)
    // this = normalize(this + b).
    void add_assign(quaternion b);
    // this = normalize(this - b).
    void subtract_assign(quaternion b);
    // The axis is taken as given, not normalised.
    void from_axis_angle(float ax, float ay, float az, float angle);
    // Rotation by angle radians about the axis, normalised first.
    void from_axis_angle_normalized(float ax, float ay, float az, float angle);
    // From a normalised copy; an axis of (0, 0, 0) when sin(angle/2) is within 1e-6 of 0.
    void to_axis_angle(float& ax, float& ay, float& az, float& angle) const;
    // The rotation of the upper-left 3 x 3 block of m.
    void from_matrix(matrix m);
    // (0, v atan(|v| / w) / |v|) for the vector part v: the logarithm of a unit quaternion; 0 when v is 0.
    quaternion log() const;
    // (cos |v|, v sin |v| / |v|) for the vector part v, the inverse of log.
    quaternion exp() const;
    // this = log(b^-1 * this), through quaternion_log_diff(b, this, this).
    void log_diff(const quaternion* b);
    // "quaternion::debug()\n" then "wxyz(%f, %f, %f, %f)\n".
    void debug() const;
};

// a . b, all four components.
float quaternion_dot(const quaternion* a, const quaternion* b);
// quaternion::cos_angle of a and b.
float quaternion_cos_angle(const quaternion* a, const quaternion* b);
// out = log(a^-1 * b), with the angle measured from quaternion_cos_angle(a, b).
void quaternion_log_diff(const quaternion* a, const quaternion* b, quaternion* out);
// Spherical blend with `spin` extra half turns; no shortest-arc flip, not normalised.
void quaternion_slerp(const quaternion* a, const quaternion* b, float spin, float t, quaternion* out);
// Spherical blend along the shorter arc (b taken negated when dot < 0); not normalised.
quaternion* quaternion_slerp_shortest(quaternion* out, const quaternion* a, const quaternion* b, float t);
// (1 - t) a + t b component-wise, b negated when dot < 0; not normalised.
quaternion* quaternion_lerp(quaternion* out, const quaternion* a, const quaternion* b, float t);
