// Vector helpers of the classic objects on arrays of 3 floats.
// The light direction and the face normals of the classic pipeline are computed with
// these.
#pragma once

// v = v / |v| in place; a zero vector stays zero.
void vec3_normalise(float v[3]);
// Normalises a and b in place, then *out = a . b.
void vec3_dot_normalised(float a[3], float b[3], float* out);
// out = a x b; out may not alias a or b.
void vec3_cross(const float a[3], const float b[3], float out[3]);
