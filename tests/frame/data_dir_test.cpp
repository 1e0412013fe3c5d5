// The data folder: the show's "data/..." names read from the chosen folder, and
// the order the folder is looked for in.
#include "frame/data_dir.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(DataDirTest, ShowNamesAreReadFromTheChosenFolder)
{
    struct row {
        const char* dir;
        const char* name;
        const char* path;
    };
    const row rows[] = {
        {"data", "data/part1/velmar.png", "data/part1/velmar.png"},
        {"/srv/velmar", "data/part1/velmar.png", "/srv/velmar/part1/velmar.png"},
        {"../set/", "data/music/a.mp3", "../set/music/a.mp3"},
        {"/srv/velmar", "sync.txt", "sync.txt"},
        {"/srv/velmar", "database/x", "database/x"},
    };
    for (const row& r : rows) {
        data_dir_set(r.dir);
        EXPECT_EQ(data_path(r.name), r.path) << r.dir << " " << r.name;
    }
    data_dir_set("");
    EXPECT_EQ(data_dir(), "data");
}

TEST(DataDirTest, LooksInTheWorkingFolderThenBesideTheProgram)
{
    // A project of its own: root/data, with the program in root/build/bin.
    const fs::path root = scratch_path("project");
    fs::create_directories(root / "data");
    fs::create_directories(root / "build" / "bin");
    const fs::path home = fs::current_path();
    fs::current_path(root / "build");
    std::string found;
    std::vector<std::string> looked;
    EXPECT_TRUE(data_dir_find("", (root / "build" / "bin").string(), found, looked));
    EXPECT_EQ(found, (root / "data").string());
    EXPECT_EQ(looked, (std::vector<std::string>{"data", (root / "data").string()}));

    const fs::path far = root / "a" / "b" / "bin";
    EXPECT_FALSE(data_dir_find("", far.string(), found, looked));
    EXPECT_EQ(data_dir_missing_line("", looked),
              "no data folder: looked in ./data, " + (root / "a" / "data").string() + ", " +
                  (root / "a" / "b" / "data").string() + " or " +
                  (root / "a" / "b" / "share" / "velmar" / "data").string() +
                  " (make it with 'make data' in the project, or give --data DIR)");
    // Once it is found where the program runs, the working folder's data/ wins.
    fs::create_directory("data");
    EXPECT_TRUE(data_dir_find("", far.string(), found, looked));
    EXPECT_EQ(found, "data");

    // An installed program: PREFIX/bin/demo with PREFIX/share/velmar/data.
    const fs::path prefix = scratch_path("prefix");
    fs::create_directories(prefix / "share" / "velmar" / "data");
    fs::create_directories(prefix / "bin");
    fs::current_path(prefix / "bin");
    EXPECT_TRUE(data_dir_find("", (prefix / "bin").string(), found, looked));
    EXPECT_EQ(found, (prefix / "share" / "velmar" / "data").string());
    fs::current_path(root / "build");

    // --data is the only place looked at.
    EXPECT_FALSE(data_dir_find("nowhere", (root / "build" / "bin").string(), found, looked));
    EXPECT_EQ(looked, (std::vector<std::string>{"nowhere"}));
    fs::current_path(home);
}

} // namespace
