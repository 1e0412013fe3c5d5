/*
 * Builds and combines transforms for row vectors, where elements 12 to 14 hold the translation
 * that transform adds. The two products differ in operand order and in which elements they treat
 * as translation, so they cannot be exchanged. Results are built in a separate matrix wherever the
 * operands are still being read.
 */
#include "math/matrix.h"

#include "math/quaternion.h"

#include <cmath>
#include <cstdio>

void matrix::identity()
{
    zero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void matrix::zero()
{
    for (float& e : m)
        e = 0.0f;
}

vector3d* matrix::set_translation(vector3d* v)
{
    // The offset passes through the linear part, so that part must be set first: with a scale of
    // 2, v = (1, 0, 0) stores 2 in m[12]. An earlier translation is replaced, not added to.
    m[12] = v->x * m[0] + v->y * m[4] + v->z * m[8];
    m[13] = v->x * m[1] + v->y * m[5] + v->z * m[9];
    m[14] = v->x * m[2] + v->y * m[6] + v->z * m[10];
    return v;
}

void matrix::rotation(float ax, float ay, float az)
{
    float cx = std::cos(ax), sx = std::sin(ax);
    float cy = std::cos(ay), sy = std::sin(ay);
    float cz = std::cos(az), sz = std::sin(az);
    matrix rx, ry, rz;
    // The three matrices start as the identity, so only the four elements of each rotation plane
    // are written.
    rx.m[5] = cx;
    rx.m[6] = -sx;
    rx.m[9] = sx;
    rx.m[10] = cx;
    ry.m[0] = cy;
    ry.m[2] = -sy;
    ry.m[8] = sy;
    ry.m[10] = cy;
    rz.m[0] = cz;
    rz.m[1] = -sz;
    rz.m[4] = sz;
    rz.m[5] = cz;
    matrix t = rz.multiply(rx); // Rx * Rz
    *this = t.multiply(ry);     // Ry * Rx * Rz
}

matrix matrix::multiply(matrix b) const
{
    matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = b.m[i * 4 + 0] * m[0 * 4 + j] + b.m[i * 4 + 1] * m[1 * 4 + j] +
                             b.m[i * 4 + 2] * m[2 * 4 + j];
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

void matrix::multiply_assign(matrix b)
{
    matrix r;
    for (int i = 0; i < 3; ++i) {
        const float* a = &m[i * 4];
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = a[0] * b.m[0 * 4 + j] + a[1] * b.m[1 * 4 + j] + a[2] * b.m[2 * 4 + j];
        // Column 3 acts as the translation here: b's goes through this linear part, then a[3] is
        // added, as if b's last row were 0, 0, 0, 1.
        r.m[i * 4 + 3] = a[0] * b.m[3] + a[1] * b.m[7] + a[2] * b.m[11] + a[3];
    }
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    *this = r;
}

void matrix::add_assign(matrix b)
{
    // m[15] is summed too: two matrices with 1 there give 2, which transform does not read.
    for (int i = 0; i < 16; ++i)
        m[i] += b.m[i];
}

void matrix::subtract_assign(matrix b)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= b.m[i];
}

matrix matrix::add(matrix b) const
{
    matrix r = *this;
    r.add_assign(b);
    return r;
}

matrix matrix::subtract(matrix b) const
{
    matrix r = *this;
    r.subtract_assign(b);
    return r;
}

vector3d matrix::transform(vector3d p) const
{
    return vector3d(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                    p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                    p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

void matrix::from_quaternion(quaternion q)
{
    // Assumes unit length, as nothing is divided by the norm. For a quarter turn about z (w = z =
    // 0.7071) m[1] is -1 and m[4] is 1, so transform takes (1, 0, 0) to (0, -1, 0).
    float w = q.w, x = q.x, y = q.y, z = q.z;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * x * y - 2.0f * w * z;
    m[2] = 2.0f * x * z + 2.0f * w * y;
    m[4] = 2.0f * x * y + 2.0f * w * z;
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * y * z - 2.0f * w * x;
    m[8] = 2.0f * x * z - 2.0f * w * y;
    m[9] = 2.0f * y * z + 2.0f * w * x;
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void matrix::debug() const
{
    std::printf("matrix::debug()\n");
    for (int i = 0; i < 4; ++i)
        std::printf("[%5.3f\t%5.3f\t%5.3f\t%5.3f]\n", m[i], m[i + 4], m[i + 8], m[i + 12]);
}
