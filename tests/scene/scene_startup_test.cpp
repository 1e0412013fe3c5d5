// The show's start-up of its scene on the loader fixture: load, prepare, camera 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loaders/scene_fixture.h"
#include "loaders/sceneloader_3ds.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

// Runs the scene start-up on a 3DS file built by the fixture, saved to the temporary directory
// because vescene_startup takes a path. Two tests set a camera index the file holds against one
// just past its last camera. The third skips the file and passes altered bytes from memory through
// loading, preparation, animation and drawing. Console output is captured around the calls, both
// to check messages and to keep the many rounds quiet.
TEST(scene_startup, loads_prepares_and_chooses_camera_two)
{
    std::string path = testing::TempDir() + "startup.3ds";
    ASSERT_TRUE(fixture3ds::build().save(path));
    vescene s;
    testing::internal::CaptureStdout();
    bool ok = vescene_startup(&s, path.c_str(), 2);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(s.width, 512);
    EXPECT_EQ(s.mesh_head->render_mode, 0x24u);
    EXPECT_EQ(s.active_camera_index, 2);
    // Camera indices count from 0, so index 2 is the third camera.
    EXPECT_STREQ(s.active_camera->name, "cam3");
    EXPECT_NE(out.find("Debug info for vescene:\nMeshes: 3\n"), std::string::npos);
    EXPECT_NE(out.find("Calculating normals for box [2 faces 4 vertices]...\n"), std::string::npos);
    EXPECT_FLOAT_EQ(s.mesh_head->bbox_min.x, -10);
    std::remove(path.c_str());
}

TEST(scene_startup, a_missing_camera_stops_the_start_up)
{
    std::string path = testing::TempDir() + "startup2.3ds";
    ASSERT_TRUE(fixture3ds::build().save(path));
    vescene s;
    testing::internal::CaptureStdout();
    bool ok = vescene_startup(&s, path.c_str(), 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("A critical error occured: vescene::set_camera: camera 3 requested, but the scene holds 3"),
              std::string::npos);
    // The refused index leaves the scene with no active camera at all, not with a default one.
    EXPECT_EQ(s.active_camera, nullptr);
    std::remove(path.c_str());
}

TEST(scene_startup, damaged_files_never_break_preparation_animation_or_drawing)
{
    render_init(512, 288);
    render_init_modes();
    vector3d tl(1, 0.01f, 0), tr(511.99f, 0.01f, 0), br(511.99f, 287.99f, 0), bl(1, 287.99f, 0);
    render_set_screen_clip(&tl, &tr, &br, &bl);
    vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
    render_set_depth_clip(&near_p, &far_p);
    std::vector<uint32_t> frame(512 * 288);
    const chunk3ds_writer sources[] = {fixture3ds::build(), fixture3ds::build_view()};
    // A fixed seed repeats the same sequence of damage on a given C library, so a failing round
    // can be reproduced.
    std::srand(99);
    for (int round = 0; round < 600; ++round) {
        // A fresh copy each round, alternating between the two sources, so damage does not build
        // up.
        std::vector<uint8_t> bytes = sources[round % 2].data;
        // The limit is drawn again on every pass: the first pass is certain, a second and a third
        // depend on new draws, and h = 3 always ends the loop. One to three bytes are overwritten.
        for (int h = 0; h < 1 + std::rand() % 3; ++h)
            bytes[static_cast<size_t>(std::rand()) % bytes.size()] = static_cast<uint8_t>(std::rand());
        vescene s;
        s.set_width(512);
        s.set_height(288);
        s.set_render_mode(round % 3 == 0 ? 0x428u : 0x24u);
        sceneloader_3ds loader;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The result is not looked at: the steps below run on whatever the loader left in the
        // scene, and a round passes when they all return.
        loader.load_stream(&s, bytes.data(), bytes.size());
        // Damage can cost the file its cameras; -1 then stands in for an index, as there is no
        // camera 0 to choose.
        vescene_startup_prepare(&s, s.camera_count > 0 ? 0 : -1);
        for (int step = 0; step < 3; ++step) {
            zbuffer_clear();
            s.animate();
            s.render(frame.data());
        }
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
}
