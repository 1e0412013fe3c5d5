// --capture end to end: the frame with its stand-in show (tests/programs) renders
// headless into a video file, its music pulled from the silent sink in step with the
// frames; the file is read back with libavformat.
#include "frame/demo_entry.h"
#include "support/audio_fixture.h"
#include "support/media_probe.h"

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

struct CaptureTest : ::testing::Test {
    fs::path dir;
    int status = -1;
    std::string out, err;

    void SetUp() override { dir = make_temp_dir("capture_test"); }
    void TearDown() override { fs::remove_all(dir); }

    void run(const std::string& args)
    {
        const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '" +
                                VELMAR_BIN_DIR "/placeholder_demo' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        out = read_text((dir / "out.txt").string());
        err = read_text((dir / "err.txt").string());
    }
    void write_music()
    {
        fs::create_directories(dir / "data/music");
        std::string why;
        ASSERT_TRUE(write_tone_file((dir / FIRST_MUSIC).string(), "libmp3lame", 44100, 2, 1.0, &why)) << why;
    }
};

TEST_F(CaptureTest, TwoSecondsOfTheShowWithItsMusic)
{
    write_music();
    // 60 fps by default; escape is read after the frame drawn at 2 s: 121 frames.
    run("--capture clip.mkv --keys esc@2");
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("capture: clip.mkv: 2.0 s of 276.5 s, 121 frames\n"), std::string::npos) << err;
    media_probe p;
    ASSERT_TRUE(probe_media((dir / "clip.mkv").string(), p)) << p.error;
    EXPECT_EQ(p.video_streams, 1);
    EXPECT_EQ(p.width, 512);
    EXPECT_EQ(p.height, 384);
    EXPECT_EQ(p.video_frames, 121);
    EXPECT_EQ(p.audio_streams, 1);
    EXPECT_EQ(p.sample_rate, 44100);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.audio_frames, 121 * 735) << "1/60 s of sound per frame";
    EXPECT_GT(p.peak, 8000) << "the music is heard, not the mute of a headless run";
}

TEST_F(CaptureTest, SoundFollowsTheFrameRateAndStaysSilentWithoutMusic)
{
    // 25 fps: 1764 sample frames per frame; no music files (a data folder of the
    // test's own, so the project's is not found): silence of the same length.
    fs::create_directories(dir / "data");
    run("--capture clip.avi --fps 25 --keys esc@1");
    ASSERT_EQ(status, 0) << err;
    media_probe p;
    ASSERT_TRUE(probe_media((dir / "clip.avi").string(), p)) << p.error;
    EXPECT_EQ(p.video_frames, 26);
    EXPECT_EQ(p.audio_frames, 26 * 1764);
    EXPECT_EQ(p.peak, 0);
}

TEST_F(CaptureTest, FileThatCannotBeWrittenIsOneLineAndStatusOne)
{
    run("--capture missing/clip.mkv --keys esc@1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("placeholder_demo: missing/clip.mkv: cannot be written: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_FALSE(fs::exists(dir / "sync.txt")) << "the show did not run";
    run("--capture=");
    EXPECT_EQ(status, 2);
}

} // namespace
