// matrix: 4 x 4 single-precision, stored row by row (m[0..3] is the first row).
// Points are row vectors multiplied from the left, p' = p * M: the upper-left
// 3 x 3 block is the linear part and m[12], m[13], m[14] the translation, so in
// A * B the transform A is applied first. Angles are radians.
//
// Note the two products: `multiply` returns B * this on the linear parts only
// (translations dropped), while `multiply_assign` replaces this by this * B as a
// 3 x 4 affine product in the column convention. Both are used as they stand.
#pragma once
#include "math/vector3d.h"

struct quaternion;

struct matrix {
    float m[16];

    // The identity.
    matrix() { identity(); }

    // Sets the identity.
    void identity();
    // Sets all sixteen elements to 0.
    void zero();
    // Translation row = v through the linear part; m[15] untouched. Returns v.
    vector3d* set_translation(vector3d* v);
    // Ry(ay) * Rx(ax) * Rz(az): about y first, then x, then z.
    void rotation(float ax, float ay, float az);
    // R3x3 = B3x3 * this3x3; translation 0, r[15] = 1. This is unchanged.
    matrix multiply(matrix b) const;
    // Rows 0..2: r[i][j] = sum_k m[i][k] b[k][j] (j < 3), r[i][3] = sum_k m[i][k] b[k][3] + m[i][3];
    // row 3 becomes 0, 0, 0, 1.
    void multiply_assign(matrix b);
    // this += b, element by element.
    void add_assign(matrix b);
    // this -= b, element by element.
    void subtract_assign(matrix b);
    // this + b, element by element; this unchanged.
    matrix add(matrix b) const;
    // this - b, element by element; this unchanged.
    matrix subtract(matrix b) const;
    // p * M with the translation row; no division by w.
    vector3d transform(vector3d p) const;
    // Rotation of a unit quaternion; everything else 0 and m[15] = 1.
    void from_quaternion(quaternion q);
    // "matrix::debug()\n", then four lines "[a\tb\tc\td]\n" with m[i], m[i+4],
    // m[i+8], m[i+12] in "%5.3f": each line shows one column of the storage.
    void debug() const;
};
