// vector3d: the three-component single-precision vector used for positions,
// normals, camera and light places and the renderer's clip points.
// Sums, differences, dot and cross products are written out where needed.
// matrix::transform moves them; the renderer's vertices and the scene's records hold
// them.
#pragma once

struct vector3d {
    float x;
    float y;
    float z;

    // (0, 0, 0).
    vector3d() : x(0.0f), y(0.0f), z(0.0f) {}
    // From its three components.
    vector3d(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Sets the three components.
    void set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    // sqrt(x*x + y*y + z*z), summed and rooted in long double.
    float length() const;
    // Divides by the length; a length of exactly 0 gives (0, 0, 0).
    void normalize();
    // (-x, -y, -z).
    void negate();
    // "vector3d::debug(%5.3f, %5.3f, %5.3f)\n"
    void debug() const;
};

// v->length().
float vector3d_length(const vector3d* v);

// Winding of a, b, c in the x-y plane (z ignored): true when the 2D cross
// product k = (a.y - b.y)(c.x - a.x) - (a.x - b.x)(c.y - a.y) is <= 0, which with
// y growing downwards means counter-clockwise on screen or degenerate.
inline bool vector3d_ccw(const vector3d* a, const vector3d* b, const vector3d* c)
{
    float k = (a->y - b->y) * (c->x - a->x) - (a->x - b->x) * (c->y - a->y);
    return k <= 0.0f;
}
