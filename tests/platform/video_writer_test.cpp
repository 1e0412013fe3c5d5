#include "platform/video_writer.h"
#include "support/audio_fixture.h"
#include "support/media_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct VideoWriterTest : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = make_temp_dir("video_writer_test"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(VideoWriterTest, FramesAndSoundComeBackWhole)
{
    for (const char* name : {"a.mkv", "a.avi", "a.mov"}) {
        const std::string path = dir + name;
        std::string error;
        video_writer* w = video_writer_open(path.c_str(), 64, 48, 25, 44100, error);
        ASSERT_NE(w, nullptr) << error;
        std::vector<uint32_t> px(64 * 48);
        std::vector<int16_t> sound(2 * 1764);
        for (int f = 0; f < 10; ++f) {
            for (size_t i = 0; i < px.size(); ++i)
                px[i] = static_cast<uint32_t>(i * 7 + f * 40) & 0xFFFFFF;
            for (size_t i = 0; i < sound.size(); ++i)
                sound[i] = static_cast<int16_t>((i * 37 + f) % 20000) - 10000;
            ASSERT_TRUE(video_writer_frame(w, px.data(), error)) << error;
            ASSERT_TRUE(video_writer_audio(w, sound.data(), 1764, error)) << error;
        }
        ASSERT_TRUE(video_writer_close(w, error)) << error;
        media_probe p;
        ASSERT_TRUE(probe_media(path, p)) << p.error;
        EXPECT_EQ(p.video_streams, 1) << name;
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 48);
        EXPECT_EQ(p.video_frames, 10) << name;
        EXPECT_EQ(p.audio_streams, 1);
        EXPECT_EQ(p.sample_rate, 44100);
        EXPECT_EQ(p.channels, 2);
        EXPECT_EQ(p.audio_frames, 17640) << name;
        EXPECT_EQ(p.peak, 10000);
    }
}

TEST_F(VideoWriterTest, FilesThatCannotBeWrittenSayWhy)
{
    struct bad_case {
        std::string path;
        double fps;
        const char* reason;
    };
    const bad_case cases[] = {
        {dir + "clip.nothing", 25, "no container for this file name's extension"},
        {dir + "clip.mp4", 25, "takes no 16-bit PCM audio"},
        {dir + "missing/clip.mkv", 25, "cannot be written"},
        {dir + "clip.mkv", 0, "out of range"},
    };
    for (const bad_case& c : cases) {
        std::string error;
        EXPECT_EQ(video_writer_open(c.path.c_str(), 64, 48, c.fps, 44100, error), nullptr) << c.path;
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
