/*
 * Normalises, multiplies and crosses vectors in the caller's arrays; because vec3_dot_normalised
 * first runs both inputs through vec3_normalise, its result is the cosine of their angle, or 0 for
 * a zero vector.
 */
#include "classic/vec3.h"

#include <cmath>

void vec3_normalise(float v[3])
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) // no direction to keep; dividing would give NaN
        return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void vec3_dot_normalised(float a[3], float b[3], float* out)
{
    vec3_normalise(a);
    vec3_normalise(b);
    *out = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void vec3_cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
