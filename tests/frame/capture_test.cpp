// --capture end to end: the frame with its stand-in show (tests/programs) renders
// headless into a video file, its music pulled from the silent sink in step with the
// frames; the file is read back with libavformat.
#include "frame/capture.h"
#include "frame/demo_entry.h"
#include "support/audio_fixture.h"
#include "support/media_probe.h"

#include "platform/png_read.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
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
    // The second music alone, as known noise (FLAC in Ogg: lossless), `seconds` long.
    void write_second_music(double seconds)
    {
        fs::create_directories(dir / "data/music");
        std::string why;
        ASSERT_TRUE(write_noise_file((dir / SECOND_MUSIC).string(), "flac", 44100, 2, seconds, &why)) << why;
    }
    media_probe probe(const std::string& name)
    {
        media_probe p;
        EXPECT_TRUE(probe_media((dir / name).string(), p)) << p.error;
        return p;
    }
};

// The index of the first sample louder than `level`, or -1.
int64_t onset(const std::vector<float>& samples, float level)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > level)
            return static_cast<int64_t>(i);
    return -1;
}

int16_t s16(float v) { return static_cast<int16_t>(std::lround(v * 32768.0f)); }

TEST_F(CaptureTest, TwoSecondsOfTheShowWithItsMusic)
{
    write_music();
    // 60 fps by default; escape is read after the frame drawn at 2 s: 121 frames.
    run("--capture clip.mkv --audio pcm --keys esc@2");
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("capture: clip.mkv: 121 frames (0.0 to 2.0 s) in "), std::string::npos) << err;
    media_probe p;
    ASSERT_TRUE(probe_media((dir / "clip.mkv").string(), p)) << p.error;
    EXPECT_EQ(p.video_streams, 1);
    EXPECT_EQ(p.video_codec, "h264");
    EXPECT_EQ(p.audio_codec, "pcm_s16le");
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
    struct bad_case {
        const char* args;
        const char* line; // the start of the one line said
    };
    const bad_case cases[] = {
        {"--capture missing/clip.mkv", "placeholder_demo: missing/clip.mkv: cannot be written: "},
        {"--capture clip.mp4 --audio pcm", "placeholder_demo: clip.mp4: the mp4 container takes no 16-bit PCM audio"},
        {"--capture clip.avi --audio aac", "placeholder_demo: clip.avi: the avi container takes no AAC audio"},
        {"--capture clip.mp4 --preset warp", "placeholder_demo: clip.mp4: libx264 has no preset 'warp'"},
        {"--capture clip.mp4 --capture-size 320x200", "placeholder_demo: clip.mp4: the frame is smaller than"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.args);
        // Nothing is rendered: no dump of the first frame, no report of a quit.
        run(std::string(c.args) + " --keys esc@1 --dump-at 0");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_FALSE(fs::exists(dir / "sync.txt"));
        EXPECT_FALSE(fs::exists(dir / "dump-0000.000.png"));
        EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
    }
    run("--capture=");
    EXPECT_EQ(status, 2);
    run("--capture clip.mp4 --capture-size 1080 --keys esc@1");
    EXPECT_EQ(status, 2);
    run("--capture clip.mp4 --from 150 --until 146");
    EXPECT_EQ(status, 2);
}

TEST_F(CaptureTest, RangeAtHdHoldsThePictureThroughThePauseAndTheMusicChangesOnTime)
{
    write_second_music(4);
    run("--capture show.mp4 --capture-size 1080p --from 146 --until 150");
    ASSERT_EQ(status, 0) << err;
    const media_probe p = probe("show.mp4");
    EXPECT_EQ(p.video_codec, "h264");
    EXPECT_EQ(p.audio_codec, "aac");
    EXPECT_TRUE(p.faststart);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    // 4 s at 60 fps, the 200 ms pause included: video time is demo time.
    EXPECT_EQ(p.video_frames, 240);
    EXPECT_NEAR(p.video_seconds, 4.0, 1e-6);
    EXPECT_NEAR(p.audio_seconds, p.video_seconds, 1.0 / 60);
    // Decoded, the last AAC block comes whole (the track's length above trims it).
    EXPECT_NEAR(static_cast<double>(p.audio_frames), 4.0 * 44100, 1024);
    // Part one ends on the frame at 147.50; the second file starts 200 ms later,
    // at demo time 147.70: 1.70 s into the file.
    EXPECT_NEAR(static_cast<double>(onset(p.left, 0.1f)), 1.70 * 44100, 735) << "within one frame";
    // The picture: 3 x 3 blocks of the 512 x 288 picture, centred on black.
    ASSERT_EQ(p.first_frame.size(), 1920u * 1080u);
    EXPECT_LT(p.first_frame[1920 * 100 + 960] & 0xF0F0F0, 0x101010u) << "black above the picture";
    EXPECT_LT(p.first_frame[1920 * 540 + 100] & 0xF0F0F0, 0x101010u) << "black beside it";
    EXPECT_GT(p.first_frame[1920 * 540 + 960] & 0xF0F0F0, 0x101010u) << "the picture in the middle";
    // Plain progress lines: percent, frames per second, time left.
    EXPECT_TRUE(std::regex_search(err, std::regex("capture: show.mp4:  50% \\(148.0 of 150.0 s\\), [0-9]+ fps, [0-9]+:[0-9][0-9] left\n")))
        << err;
    EXPECT_NE(err.find("capture: show.mp4: 240 frames (146.0 to 150.0 s) in "), std::string::npos) << err;
}

TEST_F(CaptureTest, StartInsidePartTwoPlaysTheSampleAWholeRunPlaysAtThatTime)
{
    // At 30 fps part one ends on the frame at 147.50 and the second file starts
    // at 147.70; at demo time 200.5 it is 52.8 s in, in a run from before the
    // change and in a run that starts at 200.
    write_second_music(54);
    run("--capture whole.mkv --audio pcm --fps 30 --from 147 --until 200.6 --quiet");
    ASSERT_EQ(status, 0) << err;
    run("--capture late.mkv --audio pcm --fps 30 --from 200 --until 200.6 --quiet");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("capture:"), std::string::npos) << "--quiet: " << err;
    const media_probe whole = probe("whole.mkv"), late = probe("late.mkv");
    EXPECT_EQ(onset(whole.left, 0.0f), std::llround(0.70 * 44100));
    const int64_t in_file = std::llround(52.8 * 44100);
    const size_t at_whole = static_cast<size_t>(std::llround(53.5 * 44100)), at_late = 22050;
    ASSERT_GT(whole.left.size(), at_whole + 2000);
    ASSERT_GT(late.left.size(), at_late + 2000);
    int same = 0, as_file = 0;
    for (size_t i = 0; i < 2000; ++i) {
        same += s16(whole.left[at_whole + i]) == s16(late.left[at_late + i]);
        as_file += s16(late.left[at_late + i]) == static_cast<int16_t>(fixture_noise(in_file + static_cast<int64_t>(i), 0) * 32767);
    }
    EXPECT_EQ(same, 2000);
    EXPECT_EQ(as_file, 2000);
}

TEST_F(CaptureTest, FrameZeroOfANativeCaptureIsTheHeadlessDump)
{
    run("--capture clip.mp4 --until 0.1 --dump-at 0 --quiet");
    ASSERT_EQ(status, 0) << err;
    std::vector<uint32_t> dump;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0000.000.png").string(), dump, w, h));
    const media_probe p = probe("clip.mp4");
    ASSERT_EQ(p.first_frame.size(), dump.size());
    EXPECT_EQ(p.video_frames, 6);
    // Within the codec's tolerance: 4:2:0 at CRF 18, a small mean error.
    double error = 0;
    for (size_t i = 0; i < dump.size(); ++i)
        for (int shift : {0, 8, 16})
            error += std::abs(static_cast<int>((dump[i] >> shift) & 0xFF) - static_cast<int>((p.first_frame[i] >> shift) & 0xFF));
    EXPECT_LT(error / (3.0 * static_cast<double>(dump.size())), 2.0);
}

TEST_F(CaptureTest, SmoothFilterFillsTheHeight)
{
    run("--capture clip.mkv --capture-size 720p --capture-filter smooth --until 0.1 --quiet");
    ASSERT_EQ(status, 0) << err;
    const media_probe p = probe("clip.mkv");
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_EQ(p.video_frames, 6);
    ASSERT_EQ(p.first_frame.size(), 1280u * 720u);
    // The picture reaches every edge: no black bars (the sharp 720p has them 72 and 128 wide).
    auto brightest = [&](int x0, int y0, int dx, int dy, int n) {
        int most = 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t px = p.first_frame[static_cast<size_t>(y0 + i * dy) * 1280 + x0 + i * dx];
            most = std::max({most, static_cast<int>(px >> 16), static_cast<int>((px >> 8) & 0xFF), static_cast<int>(px & 0xFF)});
        }
        return most;
    };
    EXPECT_GT(brightest(0, 2, 1, 0, 1280), 24) << "top row";
    EXPECT_GT(brightest(0, 717, 1, 0, 1280), 24) << "bottom row";
    EXPECT_GT(brightest(2, 0, 0, 1, 720), 24) << "left column";
    EXPECT_GT(brightest(1277, 0, 0, 1, 720), 24) << "right column";
}

TEST(CaptureBitrate, CeilingInProportionToThePixels)
{
    EXPECT_EQ(capture_max_bitrate(1920, 1080), CAPTURE_HD_BITRATE);
    EXPECT_EQ(capture_max_bitrate(3840, 2160), 4 * CAPTURE_HD_BITRATE);
    EXPECT_EQ(capture_max_bitrate(1280, 720), 10666667); // 4/9 of it, rounded
    EXPECT_EQ(capture_max_bitrate(512, 384), CAPTURE_MIN_BITRATE);
}

TEST_F(CaptureTest, InterruptedCaptureLeavesAFileThatPlays)
{
    // Ctrl-C once the capture is a tenth of the way: the file is closed whole.
    const std::string cmd = "cd '" + dir.string() + "' && (env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '" +
                            VELMAR_BIN_DIR "/placeholder_demo' --capture cut.mp4 --fps 10 2>err.txt & pid=$!; "
                            "while kill -0 $pid 2>/dev/null && ! grep -q '10%' err.txt 2>/dev/null; do sleep 0.05; done; "
                            "kill -INT $pid; wait $pid; "
                            "echo $? >status.txt)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read_text((dir / "status.txt").string()), "130\n");
    err = read_text((dir / "err.txt").string());
    EXPECT_NE(err.find("capture: cut.mp4: interrupted, "), std::string::npos) << err;
    const media_probe p = probe("cut.mp4");
    EXPECT_GE(p.video_frames, 276);
    EXPECT_TRUE(p.faststart);
    EXPECT_NEAR(static_cast<double>(p.audio_frames), static_cast<double>(p.video_frames) * 4410, 4410);
}

} // namespace
