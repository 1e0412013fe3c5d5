// The show's start-up of its scene on the loader fixture: load, prepare, camera 2.
#include <gtest/gtest.h>

#include <string>

#include "loaders/scene_fixture.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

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
    EXPECT_EQ(s.active_camera, nullptr);
    std::remove(path.c_str());
}

TEST(scene_startup, registry_chooses_by_extension)
{
    vescene s;
    EXPECT_FALSE(sceneload_file(&s, "noextension"));
    EXPECT_TRUE(sceneload_file(&s, "scene.3DS")); // not "3ds": nothing loaded
    EXPECT_TRUE(sceneload_file(&s, "dir.v2/scene"));
    EXPECT_EQ(s.mesh_count, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sceneload_file(&s, "/nonexistent/data/3d/xtorins4.3ds"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A critical error occured: Unable to load scene file\n");
}
