// demotool pak: create, add, list, extract and cat run as the user would, from a
// scratch working directory, with the usage and bad-input exits and the refusal of
// member names that would leave the extraction directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "pack/vepak.h"
#include "support/files.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;

namespace {

// 7 and 256 share no factor, so 256 steps of i * 7 reach each byte value once, and 512 bytes hold
// each twice; b[37] is 259 - 256 = 3. Zeros and newlines are included, which text handling would
// damage.
std::vector<uint8_t> every_byte()
{
    std::vector<uint8_t> b(512);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Counts newline characters, so an unfinished last line does not count.
int lines(const std::string& s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// Each test runs in root/work, a fresh directory; root holds things outside it.
class pak_tool : public testing::Test {
protected:
    fs::path root, saved;

    void SetUp() override
    {
        // The old directory is noted before the change, for TearDown to return to. The process id
        // in the name keeps test programs that run at the same time apart, and remove_all clears
        // what an earlier run left.
        saved = fs::current_path();
        root = fs::path(testing::TempDir()) / ("pak_tool_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "work" / "sub" / "deeper");
        fs::current_path(root / "work");
        write_bytes("a.txt", text("hello\n"));
        write_bytes("sub/deeper/b.bin", every_byte());
        write_bytes("empty", {});
    }

    void TearDown() override
    {
        // Leave the tree before deleting it, so that the process is not left in a directory that
        // no longer exists.
        fs::current_path(saved);
        fs::remove_all(root);
    }

    // The tool is run from the current directory, so relative names in the arguments are looked up
    // in work.
    static tool_result pak(const std::string& args)
    {
        return run_tool(std::string(VELMAR_BIN_DIR) + "/demotool", "pak " + args);
    }
};

} // namespace

TEST_F(pak_tool, create_list_cat_extract)
{
    tool_result r = pak("create t.pak a.txt sub/deeper/b.bin empty");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    r = pak("list t.pak");
    ASSERT_EQ(r.status, 0) << r.err;
    // The listing must equal what vepak::debug prints, so the same archive is opened here and that
    // output captured for comparison.
    vepak check;
    ASSERT_EQ(check.open("t.pak"), 1);
    testing::internal::CaptureStdout();
    check.debug();
    EXPECT_EQ(r.out, testing::internal::GetCapturedStdout());
    // Members are named by the path as it was given.
    EXPECT_NE(r.out.find("\nFilename: sub/deeper/b.bin\nFilesize Raw: 512\n"), std::string::npos) << r.out;

    r = pak("cat t.pak sub/deeper/b.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::vector<uint8_t>(r.out.begin(), r.out.end()), every_byte());
    r = pak("cat t.pak empty");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    r = pak("extract t.pak -C out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes("out/a.txt"), text("hello\n"));
    EXPECT_EQ(read_bytes("out/sub/deeper/b.bin"), every_byte());
    EXPECT_TRUE(fs::is_regular_file("out/empty"));
    EXPECT_EQ(fs::file_size("out/empty"), 0u);

    // Only the named members, into the working directory by default.
    fs::create_directory("only");
    // Step into the empty directory so that extraction without -C lands there, and step back
    // before the assertions, whose paths are relative to work.
    fs::current_path("only");
    r = pak("extract ../t.pak a.txt");
    fs::current_path("..");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes("only/a.txt"), text("hello\n"));
    EXPECT_FALSE(fs::exists("only/sub"));
}

TEST_F(pak_tool, add_appends_to_an_archive)
{
    ASSERT_EQ(pak("create t.pak").status, 0); // an empty archive
    tool_result r = pak("add t.pak a.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    // Adding a name that is already there succeeds and leaves the count at 2, one for each
    // different name.
    r = pak("add t.pak sub/deeper/b.bin a.txt"); // a.txt again: already a member
    ASSERT_EQ(r.status, 0) << r.err;
    vepak check;
    ASSERT_EQ(check.open("t.pak"), 1);
    EXPECT_EQ(check.header.file_count, 2);
    EXPECT_EQ(pak("cat t.pak a.txt").out, "hello\n");
}

TEST_F(pak_tool, bad_usage_exits_2)
{
    // t.pak is not created in this test. Status 2 rather than 1 therefore shows that the arguments
    // are judged before the archive is opened. -C belongs to extract and is refused for list.
    for (const char* args : {"", "frobnicate t.pak", "list", "add t.pak", "cat t.pak", "cat t.pak a b",
                             "list t.pak extra", "extract t.pak -C", "list t.pak -C out", "create t.pak --bogus"}) {
        tool_result r = pak(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: demotool pak"), std::string::npos) << args;
    }
}

TEST_F(pak_tool, bad_input_exits_1_with_one_line)
{
    ASSERT_EQ(pak("create t.pak a.txt").status, 0);
    std::vector<uint8_t> cut = read_bytes("t.pak");
    // Three bytes less leaves the header readable, but what it points to no longer fits in the
    // file.
    cut.resize(cut.size() - 3);
    write_bytes("cut.pak", cut);
    struct bad {
        const char* args;
        const char* line; // the line on standard error
    } cases[] = {
        {"list missing.pak", "demotool pak: missing.pak: Unable to open archive!\n"},
        {"list cut.pak", "demotool pak: cut.pak: Header offsets lie outside the archive!\n"},
        {"list a.txt", "demotool pak: a.txt: Unable to read header!\n"},
        {"cat t.pak nothere", "demotool pak: t.pak: no member named nothere\n"},
        {"extract t.pak nothere", "demotool pak: t.pak: no member named nothere\n"},
        {"add t.pak missing.txt", "demotool pak: t.pak: adding missing.txt: Unable to open file to be added!\n"},
        {"create /nonexistent/x.pak", "demotool pak: /nonexistent/x.pak: Unable to create file!\n"},
    };
    for (const bad& c : cases) {
        tool_result r = pak(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        // The whole of standard error is compared, so a second line would fail too.
        EXPECT_EQ(r.err, c.line) << c.args;
    }
}

TEST_F(pak_tool, extract_keeps_members_inside_the_directory)
{
    // Members named by paths that leave the directory they are extracted into.
    write_bytes("../outside", text("original\n"));
    const std::string absolute = (root / "absolute.txt").string();
    write_bytes(absolute, text("absolute\n"));
    // Seen from work, ../outside and sub/../../outside are the same file, root/outside. Names are
    // stored as given, so the archive holds three that lead out of a target directory and two that
    // stay inside.
    ASSERT_EQ(pak("create t.pak ../outside sub/../../outside " + absolute + " ./a.txt a.txt").status, 0);
    // Deleted so that its presence after the extraction would show that the absolute name had been
    // followed.
    fs::remove(absolute);

    tool_result r = pak("extract t.pak -C out");
    // Refused members make the status 1 but do not stop the run: each gets its own line, and the
    // members after them are still extracted.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), 3) << r.err;
    EXPECT_NE(r.err.find("demotool pak: t.pak: member ../outside would be written outside the target directory; "
                         "not extracted\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("member sub/../../outside would be"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("member " + absolute + " would be"), std::string::npos) << r.err;
    // Nothing was written outside out/, the safe members were.
    EXPECT_EQ(read_bytes("../outside"), text("original\n"));
    // Joined to out, both ../outside and sub/../../outside would end up here, in work.
    EXPECT_FALSE(fs::exists("outside"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(read_bytes("out/a.txt"), text("hello\n"));
    int files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator("out"))
        files += e.is_regular_file();
    // ./a.txt and a.txt both land on out/a.txt, so the five names given leave a single file.
    EXPECT_EQ(files, 1);
}
