/*
 * Exercises the transform steps of a 3D object one by one: light direction, rotation, projection
 * and wobble. Rotation builds on the vertex and normal matrices and leaves its results in
 * work_vertices and work_normals; projection reads work_vertices and fills screen_vertices, and
 * the wobble shifts work_vertices in depth. The tests therefore either load a cube and turn it
 * from identity matrices, or write work_vertices by hand and run a single step. Results are held
 * against hand-worked numbers, a plain formula, or a second object brought to the same pose
 * another way.
 */
#include "classic/object_transform.h"

#include "classic/asc_loader.h"
#include "classic/mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::unique_ptr<object3d> cube()
{
    auto o = std::make_unique<object3d>();
    o->has_uv = 1;
    std::string path = std::string(VELMAR_SOURCE_DIR) + "/tests/classic/data/cube.asc";
    // A failed load is reported but does not end the test, which goes on with whatever the object
    // then holds.
    EXPECT_TRUE(object_load_asc(path.c_str(), *o)) << object_load_error();
    return o;
}

TEST(ClassicObjectTransform, LightDirection)
{
    object3d* o = new object3d();
    // The direction runs from the first point to the second: (0, 0, 0) - (0, -1, -1) = (0, 1, 1),
    // which scaled to length 1 gives 0.7071 twice.
    object_set_light(*o, 0, -1, -1, 0, 0, 0);
    EXPECT_EQ(o->light_dir[0], 0.0f);
    EXPECT_FLOAT_EQ(o->light_dir[1], 0.70710677f);
    EXPECT_FLOAT_EQ(o->light_dir[2], 0.70710677f);
    object_set_light(*o, 3, 4, 5, 3, 4, 5); // no direction: no light
    EXPECT_EQ(o->light_dir[0], 0.0f);
    EXPECT_EQ(o->light_dir[1], 0.0f);
    EXPECT_EQ(o->light_dir[2], 0.0f);
    delete o;
}

TEST(ClassicObjectTransform, TwoRotationsEqualTheirSum)
{
    auto a = cube(), b = cube();
    // Each turn builds on the matrices left by the one before, so both objects start from identity
    // before 0.3 + 0.5 is compared with 0.8.
    mat4_identity(a->vertex_matrix);
    mat4_identity(a->normal_matrix);
    object_rotate(*a, 0, 0.3f, 0);
    object_rotate(*a, 0, 0.5f, 0);
    mat4_identity(b->vertex_matrix);
    mat4_identity(b->normal_matrix);
    object_rotate(*b, 0, 0.8f, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(a->work_vertices[i].x, b->work_vertices[i].x, 1e-4f);
        EXPECT_NEAR(a->work_vertices[i].z, b->work_vertices[i].z, 1e-4f);
        EXPECT_EQ(a->work_vertices[i].iu, b->work_vertices[i].iu);
    }
    for (int f = 0; f < 12; ++f)
        EXPECT_NEAR(a->work_normals[f][0], b->work_normals[f][0], 1e-3f);
    // a quarter turn about y takes the +x face normal to -z
    object_rotate(*b, 0, 1.5707963705f - 0.8f, 0);
    // The normals are 256 long here, not 1.
    EXPECT_NEAR(b->work_normals[6][2], -256.0f, 1e-3f);
    EXPECT_NEAR(b->work_normals[6][0], 0.0f, 1e-3f);
}

TEST(ClassicObjectTransform, ProjectionAndDepthZero)
{
    auto o = std::make_unique<object3d>();
    o->vertex_count = 2;
    o->work_vertices[0] = {10, 20, -120, 0, 0, 0, 0};
    o->work_vertices[1] = {3, 4, 0, 0, 0, 0, 0};
    // The factor is 120: 10 * 120 / -120 + 256 = 246 and 20 * 120 / -120 + 144 = 124.
    object_project(*o, 256, 144);
    EXPECT_EQ(o->screen_vertices[0].x, 246.0f);
    EXPECT_EQ(o->screen_vertices[0].y, 124.0f);
    // A depth of 0 is replaced by 1 in the work vertex itself, so the division gives 3 * 120 / 1 +
    // 256 = 616.
    EXPECT_EQ(o->work_vertices[1].z, 1.0f);
    EXPECT_EQ(o->screen_vertices[1].x, 3 * 120 + 256.0f);
    EXPECT_EQ(o->screen_vertices[1].y, 4 * 120 + 144.0f);

    o->work_vertices[0] = {10, 20, -120, 0, 0, 0, 0};
    object_project_scaled(*o, 256, 144, 2.0f); // f = 120 / 360
    EXPECT_FLOAT_EQ(o->screen_vertices[0].x, 2 * 10 * (120.0f / 360.0f) + 256);
    EXPECT_FLOAT_EQ(o->screen_vertices[0].y, 2 * 20 * (120.0f / 360.0f) + 144);
    EXPECT_EQ(o->work_vertices[0].z, -120.0f);
}

// The projection, two vertices at a step, against the formula one vertex at a
// time, bit for bit: odd and even counts, depths of 0 of either sign, tiny,
// huge and not finite values, and nothing written past the last vertex.
TEST(ClassicObjectTransform, ProjectionMatchesTheFormulaBitForBit)
{
    std::mt19937 rng(9);
    auto value = [&] {
        switch (rng() % 10) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return std::numeric_limits<float>::quiet_NaN();
        case 3: return std::numeric_limits<float>::infinity();
        case 4: return 1e-30f;
        case 5: return -3e30f;
        default: return static_cast<float>(static_cast<int>(rng() % 200001) - 100000) / 97.0f;
        }
    };
    auto o = std::make_unique<object3d>();
    for (int count : {0, 1, 2, 7, 600, 601}) {
        o->vertex_count = count;
        // Runs one past count, so the vertex behind the last holds awkward input too, while its
        // screen slot keeps 5 and 6 as a marker.
        for (int i = 0; i <= count; ++i)
            o->work_vertices[i] = {value(), value(), value(), 0, 0, 0, 0};
        o->screen_vertices[count] = {5, 6, 0, 0, 0, 0, 0};
        // Copied before the call, because the projection overwrites zero depths in the object.
        std::vector<object_vertex> want(o->work_vertices, o->work_vertices + count);
        std::vector<float> sx(count), sy(count);
        for (int i = 0; i < count; ++i) {
            object_vertex& w = want[static_cast<size_t>(i)];
            // Also true for -0.0; a NaN depth compares unequal and stays as it is.
            if (w.z == 0.0f)
                w.z = 1.0f;
            sx[static_cast<size_t>(i)] = w.x * 120.0f / w.z + 256.0f;
            sy[static_cast<size_t>(i)] = w.y * 120.0f / w.z + 144.0f;
        }
        object_project(*o, 256, 144);
        for (int i = 0; i < count; ++i) {
            const size_t k = static_cast<size_t>(i);
            // Bytes are compared because == would reject identical NaNs and accept 0.0 for -0.0.
            ASSERT_EQ(std::memcmp(&o->work_vertices[i].z, &want[k].z, 4), 0) << count << " " << i;
            ASSERT_EQ(std::memcmp(&o->screen_vertices[i].x, &sx[k], 4), 0) << count << " " << i;
            ASSERT_EQ(std::memcmp(&o->screen_vertices[i].y, &sy[k], 4), 0) << count << " " << i;
        }
        EXPECT_EQ(o->screen_vertices[count].x, 5.0f);
        EXPECT_EQ(o->screen_vertices[count].y, 6.0f);
    }
}

TEST(ClassicObjectTransform, WobbleAddsSineOfIndexAndPhase)
{
    auto o = std::make_unique<object3d>();
    o->vertex_count = 3;
    for (int i = 0; i < 3; ++i)
        o->work_vertices[i].z = -100.0f;
    object_wobble(*o, 0.5f, 30);
    // For i = 0 this is -100 + sin(0.5) * 30, about -85.62, summed in double and rounded to float
    // once.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(o->work_vertices[i].z, static_cast<float>(-100.0 + std::sin(i + 0.5) * 30));
}

} // namespace
