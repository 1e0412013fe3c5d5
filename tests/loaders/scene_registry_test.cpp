// The scene-loader registry: the loader is picked by the text after the last '.'.
#include <gtest/gtest.h>

#include <string>

#include "loaders/scene_fixture.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

TEST(sceneload_file, chooses_the_loader_by_extension)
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

TEST(sceneload_file, loads_a_3ds_file)
{
    std::string path = testing::TempDir() + "registry.3ds";
    ASSERT_TRUE(fixture3ds::build().save(path));
    vescene s;
    testing::internal::CaptureStdout();
    bool ok = sceneload_file(&s, path.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.camera_count, 3);
    std::remove(path.c_str());
}
