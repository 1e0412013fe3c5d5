/*
 * Exercises the folder watcher on real files below gtest's temporary folder. Each step changes
 * files and then polls, and a poll hands back the paths changed since the one before, so the order
 * of writes and polls is what is being tested.
 */
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const char* text) { std::ofstream(p) << text; }

TEST(FileWatch, WrittenAndMovedInFilesOnceEachAlsoInNewFolders)
{
    const fs::path dir = fs::path(::testing::TempDir()) / "file-watch";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    file_watch w;
    std::string why;
    ASSERT_TRUE(file_watch_open(w, dir.string(), why)) << why;
    EXPECT_TRUE(file_watch_poll(w).empty());

    // Two writes to one file before a poll must give a single entry.
    write(dir / "sub/a.png", "one");
    write(dir / "sub/a.png", "two");
    write(dir / "b.tmp", "three");
    fs::rename(dir / "b.tmp", dir / "b.asc");
    std::vector<std::string> changed = file_watch_poll(w);
    // Sorted so that the test does not depend on the order in which a poll lists paths.
    std::sort(changed.begin(), changed.end());
    const std::vector<std::string> expected = {(dir / "b.asc").string(), (dir / "b.tmp").string(),
                                               (dir / "sub/a.png").string()};
    EXPECT_EQ(changed, expected);
    EXPECT_TRUE(file_watch_poll(w).empty()) << "each change once";

    fs::create_directory(dir / "new");
    // Creating a folder is not reported, but a file written in it afterwards is.
    EXPECT_TRUE(file_watch_poll(w).empty());
    write(dir / "new/c.png", "four");
    EXPECT_EQ(file_watch_poll(w), std::vector<std::string>{(dir / "new/c.png").string()});
    file_watch_close(w);
    EXPECT_TRUE(file_watch_poll(w).empty());
    fs::remove_all(dir);
}

TEST(FileWatch, AMissingFolderSaysWhy)
{
    file_watch w;
    std::string why;
    EXPECT_FALSE(file_watch_open(w, "/nonexistent/folder", why));
    EXPECT_NE(why.find("/nonexistent/folder: cannot watch: "), std::string::npos) << why;
}

} // namespace
