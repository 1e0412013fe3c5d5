// demotool asc: output lines and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// status is the exit code, or -1 when the command could not be started or did not exit normally.
struct result {
    int status;
    std::string out;
};

// Standard error is merged into the captured text, so error messages can be checked in out as
// well.
result run(const std::string& args)
{
    std::string cmd = std::string(VELMAR_BIN_DIR) + "/demotool asc " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    result r{-1, ""};
    if (!p)
        return r;
    char buf[256];
    size_t n;
    // Reads to the end before pclose, so a long output cannot leave the child waiting on a full
    // pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(ClassicAscCommand, PrintsNameCountsAndNormals)
{
    result r = run(std::string(VELMAR_SOURCE_DIR) + "/tests/classic/data/cube.asc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "\"Cube\" 8 12\n"
              "0 0 -256\n0 0 -256\n0 0 256\n0 0 256\n0 -256 0\n0 -256 0\n"
              "256 0 0\n256 0 0\n0 256 0\n0 256 0\n-256 0 0\n-256 0 0\n");
}

TEST(ClassicAscCommand, BadFileAndBadUsage)
{
    result missing = run("no/such.asc");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no/such.asc: cannot open file"), std::string::npos) << missing.out;
    // Wrong argument counts give 2, apart from the 1 of a failed load.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("a.asc b.asc").status, 2);
}

} // namespace
