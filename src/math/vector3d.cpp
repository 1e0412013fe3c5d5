/*
 * Measures and changes vectors in place: the length member forwards to vector3d_length, and
 * normalize divides by that result.
 */
#include "math/vector3d.h"

#include <cmath>
#include <cstdio>


float vector3d::length() const
{
    return vector3d_length(this);
}

float vector3d_length(const vector3d* v)
{
    // Widened before squaring: components near 1e30 would overflow a float product.
    long double x = v->x, y = v->y, z = v->z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

void vector3d::normalize()
{
    float len = length();
    if (len == 0.0f) {
        x = y = z = 0.0f;
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

void vector3d::negate()
{
    x = -x;
    y = -y;
    z = -z;
}

void vector3d::debug() const
{
    std::printf("vector3d::debug(%5.3f, %5.3f, %5.3f)\n", x, y, z);
}

