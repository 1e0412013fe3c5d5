// The look-at camera: view matrix, roll about the viewing axis, projection scales.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_records.h"

namespace {
// Checks the view matrix and projection scales that a camera derives from its eye, target, field
// of view and roll. looking() aims a 512 by 288 camera at the origin and calls update() last,
// because the derived fields depend on all the inputs set before it. The tests then send world
// points through the view matrix, where a point in front of the camera has negative z.
scene_camera looking(float ex, float ey, float ez, float fov, float roll = 0)
{
    scene_camera c;
    c.set_width(512);
    c.set_height(288);
    c.eye.set(ex, ey, ez);
    c.look_at.set(0, 0, 0);
    c.fov = fov;
    c.roll = roll;
    c.update();
    return c;
}

void expect_vec(const vector3d& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}
} // namespace

TEST(camera, looking_down_minus_z)
{
    scene_camera c = looking(0, 0, 10, 90);
    const float* m = c.view.m;
    // Rows (r.x, u.x, f.x), ... with r = (1, 0, 0), u = (0, 1, 0), f = (0, 0, 1).
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[5], 1);
    EXPECT_FLOAT_EQ(m[10], 1);
    EXPECT_FLOAT_EQ(m[15], 1);
    expect_vec(c.view.transform(vector3d(0, 0, 0)), 0, 0, -10);
    expect_vec(c.view.transform(vector3d(1, 2, 0)), 1, 2, -10);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.view_copy.m[i], c.view.m[i]);
}

TEST(camera, projection_scales)
{
    struct row {
        float fov, want;
    } rows[] = {{90, 256}, {60, 256 / 0.57735027f}, {120, 256 * 0.57735027f}};
    for (const row& r : rows) {
        scene_camera c = looking(0, 0, 10, r.fov);
        EXPECT_NEAR(c.scale_x, r.want, r.want * 1e-5) << r.fov;
        EXPECT_NEAR(c.scale_y, c.scale_x, r.want * 1e-5) << r.fov;
        EXPECT_FLOAT_EQ(c.aspect, 288.0f / 512.0f);
    }
}

TEST(camera, roll_turns_about_the_viewing_axis)
{
    scene_camera c = looking(0, 0, 10, 90, 90);
    // A quarter turn moves the right axis onto the vertical one; depth is kept.
    vector3d p = c.view.transform(vector3d(1, 0, 0));
    // The absolute values leave the direction of the turn open: y may come out as 1 or -1.
    EXPECT_NEAR(std::fabs(p.x), 0, 1e-5);
    EXPECT_NEAR(std::fabs(p.y), 1, 1e-5);
    EXPECT_NEAR(p.z, -10, 1e-5);
}

TEST(camera, side_view_keeps_up)
{
    scene_camera c = looking(10, 0, 0, 90);
    expect_vec(c.view.transform(vector3d(0, 0, 0)), 0, 0, -10);
    expect_vec(c.view.transform(vector3d(0, 3, 0)), 0, 3, -10);
}
