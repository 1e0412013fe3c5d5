// The look-at camera: view matrix from eye and target, roll about the viewing
// axis, projection scales from the field of view.
#include <cmath>

#include "scene/scene_records.h"

namespace {
inline vector3d cross(const vector3d& a, const vector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Degrees to radians as the scene applies it: times 1/180, then times pi.
inline float radians(float degrees) { return degrees * (1.0f / 180.0f) * 3.141592654f; }
} // namespace

void scene_camera::update()
{
    // f points from the target back to the eye: camera space looks down -f.
    vector3d f(eye.x - look_at.x, eye.y - look_at.y, eye.z - look_at.z);
    f.normalize();
    vector3d up(0, 1, 0);
    vector3d r = cross(up, f);
    vector3d u = cross(f, r); // r before normalising: same direction
    r.normalize();
    u.normalize();

    matrix v;
    v.m[0] = r.x; v.m[1] = u.x; v.m[2] = f.x;  v.m[3] = 0;
    v.m[4] = r.y; v.m[5] = u.y; v.m[6] = f.y;  v.m[7] = 0;
    v.m[8] = r.z; v.m[9] = u.z; v.m[10] = f.z; v.m[11] = 0;
    v.m[12] = 0;  v.m[13] = 0;  v.m[14] = 0;   v.m[15] = 1;

    // multiply() on the roll with the view as argument: linear part = V * R.
    matrix roll_m;
    roll_m.rotation(0, 0, radians(roll));
    v = roll_m.multiply(v);

    vector3d neg_eye(-eye.x, -eye.y, -eye.z);
    v.set_translation(&neg_eye);
    view = v;
    view_copy = v;

    aspect = static_cast<float>(height) / static_cast<float>(width);
    float tan_half = std::tan(radians(fov * 0.5f));
    scale_x = (static_cast<float>(width) * 0.5f) / tan_half;
    scale_y = (static_cast<float>(height) * 0.5f) / aspect / tan_half;
}
