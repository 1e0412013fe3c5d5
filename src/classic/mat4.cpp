/*
 * Builds 4 x 4 transforms in place: each translate, scale or rotate call writes its few entries
 * into a local identity, and compose multiplies that onto the right of the caller's matrix.
 * Nothing here resets that matrix or keeps state between calls, so it must be initialised first,
 * and call order decides the result.
 */
#include "classic/mat4.h"

#include <cmath>

namespace {

// m = m * r, through a temporary so the product never reads what it has written.
void compose(float m[16], const float r[16])
{
    float t[16];
    mat4_mul(m, r, t);
    mat4_copy(t, m);
}

// The C library's double cosine and sine, rounded to the matrix's floats.
float cos_of(float a)
{
    return static_cast<float>(std::cos(static_cast<double>(a)));
}

float sin_of(float a)
{
    return static_cast<float>(std::sin(static_cast<double>(a)));
}

} // namespace

void mat4_identity(float m[16])
{
    // Element (r, r) sits at 5r, so the multiples of 5 (0, 5, 10, 15) are the diagonal.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void mat4_mul(const float a[16], const float b[16], float out[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                             a[4 * r + 3] * b[12 + c];
}

void mat4_copy(const float src[16], float dst[16])
{
    for (int i = 0; i < 16; ++i)
        dst[i] = src[i];
}

void mat4_translate(float m[16], float tx, float ty, float tz)
{
    float t[16];
    mat4_identity(t);
    t[12] = tx;
    t[13] = ty;
    t[14] = tz;
    compose(m, t);
}

void mat4_scale(float m[16], float sx, float sy, float sz)
{
    float s[16];
    mat4_identity(s);
    s[0] = sx;
    s[5] = sy;
    s[10] = sz;
    // Row 3 is scaled too: with sx = 2, an m[12] of 10 becomes 20.
    compose(m, s);
}

void mat4_rotate_x(float m[16], float a)
{
    float c = cos_of(a), s = sin_of(a), r[16];
    mat4_identity(r);
    r[5] = c;
    r[6] = s;
    r[9] = -s;
    r[10] = c;
    compose(m, r);
}

void mat4_rotate_y(float m[16], float a)
{
    float c = cos_of(a), s = sin_of(a), r[16];
    mat4_identity(r);
    // The minus sign sits above the diagonal here, unlike x and z, so a quarter turn takes (0, 0,
    // 1) to (1, 0, 0).
    r[0] = c;
    r[2] = -s;
    r[8] = s;
    r[10] = c;
    compose(m, r);
}

void mat4_rotate_z(float m[16], float a)
{
    float c = cos_of(a), s = sin_of(a), r[16];
    mat4_identity(r);
    r[0] = c;
    r[1] = s;
    r[4] = -s;
    r[5] = c;
    compose(m, r);
}

void mat4_rotate(float m[16], float ax, float ay, float az)
{
    // Each turn is about the fixed axes, x first; reordering these calls changes the orientation.
    mat4_rotate_x(m, ax);
    mat4_rotate_y(m, ay);
    mat4_rotate_z(m, az);
}
