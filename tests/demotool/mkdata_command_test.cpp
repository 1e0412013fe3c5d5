// demotool mkdata: command-line use.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

// Gives the exit status, or -1 when the command did not exit normally. Output is discarded.
int run(const std::string& args)
{
    std::string cmd = std::string(VELMAR_BIN_DIR) + "/demotool mkdata " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(demotool_mkdata, bad_command_lines_exit_with_status_2)
{
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("a b"), 2);
    EXPECT_EQ(run("a --sheet"), 2);
    EXPECT_EQ(run("a --bogus"), 2);
}

TEST(demotool_mkdata, a_folder_that_cannot_be_made_exits_with_status_1)
{
    // Directories cannot be created in /proc, even by root, so this fails whoever runs the test.
    EXPECT_EQ(run("/proc/velmar-no-such-place"), 1);
}
