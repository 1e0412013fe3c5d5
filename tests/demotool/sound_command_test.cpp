// demotool sound FILE, run as the user runs it.
#include "support/audio_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Generates small audio files once for the suite, then runs demotool sound on them and checks the
// exit status, the printed numbers and the error text. Each run sends stdout and stderr to two
// files in the shared directory, which are read back and overwritten by the next run. File names
// are appended straight to dir, so it has to be set before the first command.
std::string dir;

struct run_result {
    int status;
    std::string out, err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

run_result demotool(const std::string& args)
{
    // Only the program and the output files are quoted here; callers quote their own paths, which
    // lets args hold none or several.
    std::string command = "'" VELMAR_BIN_DIR "/demotool' sound " + args + " >'" + dir
                          + "out.txt' 2>'" + dir + "err.txt'";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "out.txt"),
            slurp(dir + "err.txt")};
}

struct SoundCommandTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        dir = make_temp_dir("sound_command_test");
        std::string why;
        ASSERT_TRUE(write_tone_file(dir + "tone.mp3", "libmp3lame", 22050, 1, 2.0, &why)) << why;
        ASSERT_TRUE(write_test_mod(dir + "tune.MOD"));
        // The file exists but has no Ogg header, so it fails on its content where missing.mp3
        // fails on opening.
        ASSERT_TRUE(write_bytes(dir + "noise.ogg", std::vector<uint8_t>(999, 0x33)));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
};

TEST_F(SoundCommandTest, PrintsRateChannelsAndFrames)
{
    const std::pair<const char*, double> cases[] = {{"tone.mp3", 2.0}, {"tune.MOD", TEST_MOD_SECONDS}};
    for (const auto& [file, seconds] : cases) {
        SCOPED_TRACE(file);
        run_result r = demotool("'" + dir + file + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        int rate = 0, channels = 0;
        unsigned long long frames = 0;
        char rest = 0;
        // The fourth conversion takes the character right after the frame count, which must be the
        // newline.
        ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d %llu%c", &rate, &channels, &frames, &rest), 4)
            << r.out;
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rest, '\n');
        // The tone is 22050 Hz mono but is reported at 44100 Hz stereo, so 2 seconds are about
        // 88200 frames, give or take 6615.
        EXPECT_NEAR(static_cast<double>(frames) / 44100, seconds, 0.15);
    }
}

TEST_F(SoundCommandTest, BadFileIsOneLineNamingIt)
{
    for (const char* file : {"missing.mp3", "noise.ogg"}) {
        SCOPED_TRACE(file);
        const std::string path = dir + file;
        run_result r = demotool("'" + path + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find("demotool sound: " + path + ": "), 0u) << r.err;
        // The first newline must be the last character. Empty text would pass here, npos being
        // equal to size() - 1, but the check above rejects it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST_F(SoundCommandTest, BadUsage)
{
    EXPECT_EQ(demotool("").status, 2);
    EXPECT_EQ(demotool("a.mp3 b.mp3").status, 2);
    EXPECT_EQ(demotool("--frames").status, 2);
}

} // namespace
