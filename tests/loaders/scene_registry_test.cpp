// The scene-loader registry: the loader is picked by the extension of the file
// name's last element, without regard to case; names no loader takes are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loaders/scene_fixture.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

TEST(sceneload_file, refuses_names_no_loader_takes_with_one_line)
{
    // Each row holds the complete expected output, so an extra line fails as surely as a wrong
    // one. The dot in dir.v2 belongs to a directory and does not count, "scene." has a dot but an
    // empty extension, and scene.3ds.bak is judged by .bak alone.
    struct row {
        const char* path;
        const char* line; // standard output
    } rows[] = {
        {"noextension", "A critical error occured: noextension: no file extension to choose a scene loader by "
                        "(scene files end in .3ds)\n"},
        {"dir.v2/scene", "A critical error occured: dir.v2/scene: no file extension to choose a scene loader by "
                         "(scene files end in .3ds)\n"},
        {"scene.", "A critical error occured: scene.: no file extension to choose a scene loader by "
                   "(scene files end in .3ds)\n"},
        {"README.md", "A critical error occured: README.md: no scene loader for the extension .md "
                      "(scene files end in .3ds)\n"},
        {"scene.3ds.bak", "A critical error occured: scene.3ds.bak: no scene loader for the extension .bak "
                          "(scene files end in .3ds)\n"},
        // Extensions a loader takes, in any case: the loader itself reports the missing file.
        {"/nonexistent/data/3d/xtorins4.3ds", "A critical error occured: Unable to load scene file\n"},
        {"/nonexistent/RotatingCube.3DS", "A critical error occured: Unable to load scene file\n"},
        {"/nonexistent/x.3Ds", "A critical error occured: Unable to load scene file\n"},
    };
    for (const row& r : rows) {
        vescene s;
        // The capture is fetched again within the same pass, since a second one cannot start while
        // the first is active.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(sceneload_file(&s, r.path)) << r.path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.line) << r.path;
        EXPECT_EQ(s.mesh_count, 0);
    }
    EXPECT_TRUE(sceneload_handles("a/b.3DS"));
    EXPECT_FALSE(sceneload_handles("a.3ds/b"));
    // The extension comes back without its dot and in its original case; a name without one gives
    // null, not an empty string.
    EXPECT_STREQ(sceneload_extension("dir.v2/scene.Xyz"), "Xyz");
    EXPECT_EQ(sceneload_extension("dir.v2/scene"), nullptr);
}

TEST(sceneload_file, loads_a_3ds_file_whatever_the_case_of_its_extension)
{
    for (const char* name : {"registry.3ds", "RotatingCube.3DS", "mixed.3dS"}) {
        std::string path = testing::TempDir() + name;
        ASSERT_TRUE(fixture3ds::build().save(path));
        vescene s;
        testing::internal::CaptureStdout();
        bool ok = sceneload_file(&s, path.c_str());
        // Other loader output is allowed here; only the critical-error text counts as failure.
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("critical"), std::string::npos) << name;
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(s.camera_count, 3) << name;
        // The fixture's editor section defines a single mesh, "box", so a count of three also
        // shows that the keyframer's nodes were processed.
        EXPECT_EQ(s.mesh_count, 3) << name;
        std::remove(path.c_str());
    }
}
