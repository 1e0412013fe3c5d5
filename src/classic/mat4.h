// 4 x 4 float matrices of the classic objects, on bare arrays of 16 floats.
// Row-major, element (r, c) at 4r + c; points are row vectors multiplied from the
// left, (x, y, z, 1) * M, so the translation sits in row 3 (indices 12, 13, 14).
// Composing M = M * R applies R after what M already holds. Angles in radians.
// (The math library's `matrix` type is a separate thing.)
// Each classic object carries two of them (vertex_matrix, normal_matrix): reset them
// with mat4_identity each frame, compose rotations, scales and translations, then
// object_transform applies them.
#pragma once

// m = the identity.
void mat4_identity(float m[16]);
// out = a * b; out must not alias a or b.
void mat4_mul(const float a[16], const float b[16], float out[16]);
// dst = src, 16 floats.
void mat4_copy(const float src[16], float dst[16]);
// out = (in.x, in.y, in.z, 1) * m, only x, y, z written; in and out may be the same point.
inline void mat4_transform(const float m[16], const float in[3], float out[3])
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}
// m = m * T(tx, ty, tz): the translation row gains (tx, ty, tz).
void mat4_translate(float m[16], float tx, float ty, float tz);
// m = m * S(sx, sy, sz).
void mat4_scale(float m[16], float sx, float sy, float sz);
// m = m * Rx(ax) * Ry(ay) * Rz(az)
void mat4_rotate(float m[16], float ax, float ay, float az);
// m = m * Rx(a), a in radians.
void mat4_rotate_x(float m[16], float a);
// m = m * Ry(a), a in radians.
void mat4_rotate_y(float m[16], float a);
// m = m * Rz(a), a in radians.
void mat4_rotate_z(float m[16], float a);
