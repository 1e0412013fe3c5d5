// demotool scene: dump, preview render and the failure exits, run as the user would.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "loaders/scene_fixture.h"

namespace {

// Runs the built demotool binary through a shell and checks its exit status and its output. Most
// tests write a fixture scene into the temp directory, pass its path to the helper that starts the
// command, then match the text that came back; the preview test also decodes the PNG the command
// wrote. Both output streams arrive merged in one string, so a test can't tell which one a line
// came from. A status of -1 stands for a run that did not start or did not exit normally.
struct run_result {
    int status;
    std::string out;
};

run_result demotool(const std::string& args)
{
    // args goes into the shell line as it is, so one string can carry a path and several options.
    std::string cmd = std::string(VELMAR_BIN_DIR) + "/demotool scene " + args + " 2>&1";
    run_result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    size_t n;
    // Read until the pipe is empty before closing it, or a long dump could be cut off. Appending
    // by count keeps the bytes as they came.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    // pclose gives a wait status, not the exit code, so the code has to be unpacked; a run ended
    // by a signal becomes -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string save(const chunk3ds_writer& w, const char* name)
{
    std::string path = testing::TempDir() + name;
    // EXPECT, because gtest's ASSERT returns without a value and would not compile in a function
    // that returns a string.
    EXPECT_TRUE(w.save(path));
    return path;
}

} // namespace

TEST(demotool_scene, prints_the_dump_and_the_normals)
{
    std::string path = save(fixture3ds::build(), "tool_fixture.3ds");
    run_result r = demotool(path + " --camera 1 --verbose");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Debug info for vescene:\nMeshes: 3\nLights: 1\nCameras: 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("Calculating normals for box [2 faces 4 vertices]...\n"), std::string::npos);
    EXPECT_NE(r.out.find("-----\n"), std::string::npos);
}

// Without --verbose the dump the command is for, and none of the loader's or
// the preparation's own lines; it is the same dump.
TEST(demotool_scene, prints_the_dump_alone_unless_verbose)
{
    std::string path = save(fixture3ds::build(), "tool_fixture_quiet.3ds");
    run_result quiet = demotool(path + " --camera 1");
    run_result verbose = demotool(path + " --camera 1 --verbose");
    ASSERT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_EQ(quiet.out.rfind("Debug info for vescene:\n", 0), 0u) << quiet.out;
    EXPECT_EQ(quiet.out.find("Calculating normals"), std::string::npos) << quiet.out;
    // If the heading is missing, from is npos and the search starting there gives npos too, so the
    // one assertion on to covers both.
    const size_t from = verbose.out.find("Debug info for vescene:\n");
    const size_t to = verbose.out.find("-----\n", from);
    ASSERT_NE(to, std::string::npos) << verbose.out;
    // The 6 is the length of the closing "-----\n", which belongs to the dump.
    EXPECT_EQ(quiet.out, verbose.out.substr(from, to + 6 - from));
    EXPECT_GT(verbose.out.size(), quiet.out.size());
}

TEST(demotool_scene, renders_a_preview)
{
    std::string path = save(fixture3ds::build_view(), "tool_view.3ds");
    std::string png = testing::TempDir() + "tool_view.png";
    // A picture left by an earlier run would otherwise pass for this one's.
    std::remove(png.c_str());
    run_result r = demotool(path + " --render " + png + " --steps 3");
    ASSERT_EQ(r.status, 0) << r.out;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, png.c_str()));
    // Reading the header sets the format to the file's own, so RGB is chosen after it and before
    // the buffer is sized: 512 * 288 * 3 = 442368 bytes.
    img.format = PNG_FORMAT_RGB;
    EXPECT_EQ(img.width, 512u);
    EXPECT_EQ(img.height, 288u);
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    // Row 144, column 256, three bytes a pixel: byte 221952 is the red of the middle pixel.
    size_t centre = (144 * 512 + 256) * 3;
    EXPECT_EQ(px[centre], 255);
    EXPECT_EQ(px[centre + 2], 255);
    EXPECT_EQ(px[0], 0); // the corner stays black
}

TEST(demotool_scene, failures)
{
    std::string good = save(fixture3ds::build(), "tool_fixture2.3ds");
    chunk3ds_writer bad = fixture3ds::build();
    // Dropping the last 10 bytes gives a file that exists and starts well but ends early.
    bad.data.resize(bad.data.size() - 10);
    std::string cut = save(bad, "tool_cut.3ds");
    struct row {
        std::string args;
        int status;
        const char* text;
    } rows[] = {
        {cut + " --verbose", 1, "A critical error occured: "},
        {"/nonexistent/scene.3ds --verbose", 1, "A critical error occured: Unable to load scene file"},
        // Quiet, the loader's reason is in the command's own line.
        {"/nonexistent/scene.3ds", 1, "scene.3ds: the scene did not load (Unable to load scene file)\n"},
        {good + " --camera 3", 1, "camera 3 requested, but the scene holds 3 cameras"},
        {good + " --steps 0", 2, "--steps"},
        {good + " --bogus", 2, "unknown"},
        {"", 2, "usage"},
    };
    // Status 1 is a scene or camera that can't be used, 2 a bad command line. Cameras count from
    // 0, so 3 is the first number past a scene of three.
    for (const row& r : rows) {
        run_result got = demotool(r.args);
        EXPECT_EQ(got.status, r.status) << r.args << "\n" << got.out;
        EXPECT_NE(got.out.find(r.text), std::string::npos) << r.args << "\n" << got.out;
    }
}

TEST(demotool_scene, a_file_no_scene_loader_takes_fails_with_one_line)
{
    const std::string readme = std::string(VELMAR_SOURCE_DIR) + "/README.md";
    const std::string reason = readme + ": no scene loader for the extension .md (scene files end in .3ds)\n";
    run_result got = demotool(readme);
    EXPECT_EQ(got.status, 1) << got.out;
    // The whole output is compared, so one extra line fails the test.
    EXPECT_EQ(got.out, "demotool scene: " + reason);
    got = demotool(readme + " --verbose");
    EXPECT_EQ(got.status, 1) << got.out;
    EXPECT_EQ(got.out, "A critical error occured: " + reason);
    // An upper-case extension is a scene file like any other.
    std::string upper = save(fixture3ds::build(), "ToolFixture.3DS");
    got = demotool(upper);
    EXPECT_EQ(got.status, 0) << got.out;
    EXPECT_NE(got.out.find("Debug info for vescene:\nMeshes: 3\n"), std::string::npos) << got.out;
}
