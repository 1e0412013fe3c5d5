// Live reload of the show's files, on a copy of the generated data set (the
// suite is skipped when data/ has not been generated yet).
#include "classic/object3d.h"
#include "frame/data_dir.h"
#include "support/image_compare.h"
#include "timeline/show.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stays empty when the data set is missing or no temporary folder could be made; SetUp then skips
// the test.
fs::path copy;
bool loaded = false;
std::string load_error;

// Loads the show once for the suite from a private copy of the data, so the tests may overwrite
// files. Nothing is restored between tests, so each one that changes a file uses a different one.
class ShowReloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "data";
        if (!fs::exists(data / "3d/xtorins4.3ds"))
            return;
        // A folder of this process's own: the suite's cases may run side by side.
        std::string tmpl = ::testing::TempDir() + "show-reload-XXXXXX";
        // mkdtemp replaces the X characters in place, so from here on tmpl is the name of the new
        // folder.
        if (mkdtemp(tmpl.data()) == nullptr)
            return;
        copy = fs::path(tmpl) / "data";
        fs::copy(data, copy, fs::copy_options::recursive);
        // Set before show_load so that the load and the paths built by the tests refer to the
        // copy.
        data_dir_set(copy.string());
        loaded = show_load(demo_assets, load_error);
    }
    static void TearDownTestSuite()
    {
        data_dir_set("data");
        if (!copy.empty())
            fs::remove_all(copy.parent_path());
    }
    void SetUp() override
    {
        if (copy.empty())
            GTEST_SKIP() << "data/ not generated";
        ASSERT_TRUE(loaded) << load_error;
    }
    static std::string path(const char* name) { return data_path(name); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // show_reload reads it.
    static void garble(const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "not this"; }
};

TEST_F(ShowReloadTest, APictureThatFailsToLoadKeepsTheOldOne)
{
    const std::vector<uint32_t> before(demo_assets.pic_logo.pixels,
                                       demo_assets.pic_logo.pixels + FRAME_WIDTH * FRAME_HEIGHT);
    const std::string p = path("data/part1/velmar.png");
    garble(p);
    std::string line;
    ASSERT_TRUE(show_reload(demo_assets, p, line));
    // rfind from position 0 can match only at the start: the message has to begin with the path.
    EXPECT_EQ(line.rfind(p + ": ", 0), 0u) << line;
    EXPECT_NE(line.find("; the old one is kept"), std::string::npos) << line;
    EXPECT_TRUE(images_equal(demo_assets.pic_logo.pixels, before.data(), FRAME_WIDTH, FRAME_HEIGHT, "kept"));
}

TEST_F(ShowReloadTest, APictureThatLoadsTakesTheOldOnesPlace)
{
    const std::string p = path("data/part1/cred.png");
    const std::vector<uint32_t> red(FRAME_WIDTH * FRAME_HEIGHT, 0xFF0000);
    ASSERT_TRUE(write_png_rgb(p, red.data(), FRAME_WIDTH, FRAME_HEIGHT));
    std::string line;
    // The detour through .. must still be recognised as this picture, and the message names it by
    // the plain path.
    ASSERT_TRUE(show_reload(demo_assets, copy.string() + "/part1/../part1/cred.png", line)) << "the same file";
    EXPECT_EQ(line, "reloaded " + p);
    EXPECT_EQ(demo_assets.pic_cred.pixels[1000] & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(ShowReloadTest, AMeshThatFailsToLoadKeepsTheOldOne)
{
    const int vertices = demo_assets.obj_cube->vertex_count;
    const std::string p = path("data/asc/cube.asc");
    garble(p);
    std::string line;
    ASSERT_TRUE(show_reload(demo_assets, p, line));
    EXPECT_NE(line.find("; the old one is kept"), std::string::npos) << line;
    EXPECT_EQ(demo_assets.obj_cube->vertex_count, vertices);
}

TEST_F(ShowReloadTest, OtherFilesAreNotTheShows)
{
    std::string line;
    // First a file inside the data folder that the show does not use, then a familiar file name
    // under a foreign folder.
    EXPECT_FALSE(show_reload(demo_assets, path("data/readme.txt"), line));
    EXPECT_FALSE(show_reload(demo_assets, "/elsewhere/part1/velmar.png", line));
}

} // namespace
