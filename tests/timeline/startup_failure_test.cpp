// Start-up failures of the show: a missing or bad data file ends the run with
// status 1 and one line naming the file, before any frame is drawn.
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct damage {
    const char* file;  // under data/
    const char* bytes; // new contents, or null to remove the file
    const char* said;  // the reason must mention this
};

class StartupFailure : public ::testing::TestWithParam<damage> {};

TEST_P(StartupFailure, EndsWithStatusOneAndNamesTheFile)
{
    const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "data";
    if (!fs::exists(data / "3d/xtorins4.3ds"))
        GTEST_SKIP() << "data/ not generated (make data)";
    std::string tmpl = ::testing::TempDir() + "startup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // A copy of the data set made of links, with one file taken away or replaced.
    for (const auto& e : fs::recursive_directory_iterator(data)) {
        const fs::path to = dir / "data" / fs::relative(e.path(), data);
        fs::create_directories(e.is_directory() ? to : to.parent_path());
        if (!e.is_directory())
            fs::create_symlink(e.path(), to);
    }
    const damage& d = GetParam();
    const fs::path target = dir / "data" / d.file;
    fs::remove(target);
    if (d.bytes != nullptr)
        std::ofstream(target, std::ios::binary) << d.bytes;

    const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY SDL_AUDIODRIVER=dummy '" VELMAR_BIN_DIR
                            "/demo' --headless --fps 60 --keys esc@1 >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string said = read_text((dir / "err.txt").string()) + read_text((dir / "out.txt").string());
    EXPECT_NE(said.find(d.file), std::string::npos) << said;
    EXPECT_NE(said.find(d.said), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir / "sync.txt"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    MissingAndBadFiles, StartupFailure,
    ::testing::Values(damage{"3d/xtorins4.3ds", nullptr, "xtorins4.3ds"},
                      damage{"3d/xtorins4.3ds", "MM\x06\x00\x00\x00garbage", "xtorins4.3ds"},
                      damage{"asc/cube.asc", nullptr, "cube.asc"},
                      damage{"asc/meteor/inside.asc", "Named object: \"x\"\nTri-mesh, Vertices: 99999 Faces: 1\n", "inside.asc"},
                      damage{"part1/velmar.png", nullptr, "velmar.png"},
                      damage{"part1/cred.png", "not a picture", "cred.png"},
                      damage{"part1/greets-1-256.tga", nullptr, "greets-1-256.tga"},
                      damage{"gfx/sprites/light.tga", nullptr, "light.tga"},
                      damage{"part1/tex/cubetex2.tga", nullptr, "cubetex2.tga"}));

} // namespace
