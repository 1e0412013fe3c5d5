/*
 * Writes short clips through the video writer and reads them back with a media probe, then checks
 * that impossible settings are refused at open. A clip goes through open, then a picture and its
 * sound for each frame, then close; only after the close is the file probed. Failures come back as
 * a null writer or false, with the reason in a string passed by reference. Each test works in its
 * own temporary directory, removed afterwards.
 */
#include "platform/video_writer.h"
#include "support/audio_fixture.h"
#include "support/media_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct VideoWriterTest : ::testing::Test {
    // File names are appended directly, so the path has to end with a separator.
    std::string dir;
    void SetUp() override { dir = make_temp_dir("video_writer_test"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// Settings that open successfully, for tests to alter one field at a time. At 25 fps and 44100 Hz,
// one picture lasts 1764 samples, the block size used below.
video_writer_settings small(video_audio audio = video_audio::automatic)
{
    video_writer_settings s;
    s.width = 64;
    s.height = 48;
    s.fps = 25;
    s.audio = audio;
    return s;
}

TEST_F(VideoWriterTest, EachContainerGetsItsCodecsAndComesBackWhole)
{
    struct container_case {
        const char* name;
        video_audio audio;
        const char* audio_codec;
        bool faststart;
    };
    // Automatic audio means AAC, except in AVI, where it means 16-bit PCM. The faststart flag is
    // expected for MP4 and MOV whichever audio codec is used, and not for the others.
    const container_case cases[] = {
        {"a.mp4", video_audio::automatic, "aac", true},   {"a.mkv", video_audio::automatic, "aac", false},
        {"b.mkv", video_audio::pcm, "pcm_s16le", false},  {"a.mov", video_audio::automatic, "aac", true},
        {"b.mov", video_audio::pcm, "pcm_s16le", true},  {"a.avi", video_audio::automatic, "pcm_s16le", false},
    };
    for (const container_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        std::string error;
        video_writer* w = video_writer_open(path.c_str(), small(c.audio), error);
        // ASSERT, because the calls below use the writer and can't go on with null.
        ASSERT_NE(w, nullptr) << error;
        EXPECT_STREQ(video_writer_codec(w), "libx264");
        std::vector<uint32_t> px(64 * 48);
        // Left and right samples alternate, 1764 pairs in all. The fill below uses i / 2, so both
        // channels get the same value, and f * 1764 carries the phase on from one frame to the
        // next without a jump.
        std::vector<int16_t> sound(2 * 1764);
        for (int f = 0; f < 10; ++f) {
            for (size_t i = 0; i < px.size(); ++i)
                px[i] = static_cast<uint32_t>(i * 7 + f * 40) & 0xFFFFFF;
            // A 441 Hz tone at half scale: 100 samples a period.
            for (size_t i = 0; i < sound.size(); ++i)
                sound[i] = static_cast<int16_t>(std::lround(16384 * std::sin((f * 1764 + i / 2) * 2 * M_PI / 100)));
            ASSERT_TRUE(video_writer_frame(w, px.data(), error)) << error;
            ASSERT_TRUE(video_writer_audio(w, sound.data(), 1764, error)) << error;
        }
        // The probe must wait for the close, which finishes the file.
        ASSERT_TRUE(video_writer_close(w, error)) << error;
        media_probe p;
        ASSERT_TRUE(probe_media(path, p)) << p.error;
        EXPECT_EQ(p.video_streams, 1);
        EXPECT_EQ(p.video_codec, "h264");
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 48);
        EXPECT_EQ(p.video_frames, 10);
        EXPECT_EQ(p.audio_streams, 1);
        EXPECT_EQ(p.audio_codec, c.audio_codec);
        EXPECT_EQ(p.sample_rate, 44100);
        EXPECT_EQ(p.channels, 2);
        EXPECT_EQ(p.faststart, c.faststart);
        if (std::string(c.audio_codec) == "pcm_s16le") {
            // PCM loses nothing, so the count is exact: 10 frames of 1764. The peak is exact too,
            // as sample 25 of each 100-sample period falls on the sine's top.
            EXPECT_EQ(p.audio_frames, 17640);
            EXPECT_EQ(p.peak, 16384);
        } else {
            // Compressed: whole blocks of 1024 decoded, the tone's level kept. Matroska
            // keeps the encoder's 1024-sample lead-in, timed before the first picture.
            const double lead_in = std::string(c.name).find(".mkv") != std::string::npos ? 1024 : 0;
            // 17640 samples fill a little over 17 blocks. The 18 blocks decode to 18432, which is
            // 792 too many and within the one block allowed.
            EXPECT_NEAR(static_cast<double>(p.audio_frames) - lead_in, 17640, 1024);
            EXPECT_NEAR(p.peak, 16384, 1600);
        }
    }
}

// Every refusal comes from open itself: a null writer, a one-line error that starts with the path,
// and no file left on disk.
TEST_F(VideoWriterTest, FilesThatCannotBeWrittenSayWhyBeforeAnyFrame)
{
    struct bad_case {
        std::string name;
        video_writer_settings settings;
        const char* reason;
    };
    // Each starts from working settings and has one field spoiled, so the error can have only that
    // cause.
    video_writer_settings no_rate = small(), no_x264 = small(), no_aac = small(), bad_preset = small(),
                          bad_crf = small();
    no_rate.fps = 0;
    no_x264.video_encoder = "libx264-absent";
    no_aac.audio_encoder = "aac-absent";
    bad_preset.preset = "warp";
    bad_crf.crf = 60;
    // The expected reasons are fragments found anywhere in the message. The "missing" directory is
    // never created, so that case fails on the path and not on the settings.
    const bad_case cases[] = {
        {"clip.nothing", small(), "no container for this file name's extension"},
        {"clip.mp4", small(video_audio::pcm), "takes no 16-bit PCM"},
        {"clip.avi", small(video_audio::aac), "takes no AAC"},
        {"missing/clip.mkv", small(), "cannot be written"},
        {"clip.mkv", no_rate, "out of range"},
        {"clip.mp4", no_x264, "no video encoder 'libx264-absent' in this FFmpeg"},
        {"clip.mp4", no_aac, "no audio encoder 'aac-absent' in this FFmpeg"},
        {"clip.mp4", bad_preset, "libx264 has no preset 'warp'"},
        {"clip.mp4", bad_crf, "crf"},
    };
    for (const bad_case& c : cases) {
        const std::string path = dir + c.name;
        std::string error;
        EXPECT_EQ(video_writer_open(path.c_str(), c.settings, error), nullptr) << path;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written: " << path;
    }
}

} // namespace
