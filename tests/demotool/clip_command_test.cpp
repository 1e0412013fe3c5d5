/*
 * Runs the built demotool program's clip command on a tiny raw AVI and checks its exit status, its
 * output and the frame it writes. Each test makes the clip in its fixture directory from a formula
 * that gives every pixel of every frame its own colour, then compares the raw output with the same
 * formula. The failure cases share one parameterised test, where DIR in the arguments stands for
 * that directory.
 */
#include "support/clip_writer.h"
#include "support/image_writers.h"
#include "support/tool_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string demotool = std::string(VELMAR_BIN_DIR) + "/demotool";

// Red holds the frame and column, green the row, blue the column again. Frame 3, x 5, y 2 gives
// 95, 40, 45. With 5 frames of 6 x 4 the largest red is 125, so no channel spills into the next.
uint32_t pattern(int f, int x, int y) { return uint32_t(f * 30 + x) << 16 | uint32_t(y * 20) << 8 | uint32_t(x * 9); }

std::string small_clip(const std::string& dir)
{
    const std::string path = dir + "/c.avi";
    EXPECT_TRUE(write_clip(path, CLIP_RAW_BGR24, 6, 4, 5, 25, 1, pattern));
    return path;
}

TEST(ClipCommand, PrintsTheFormatAndWritesAFrame)
{
    const std::string dir = fixture_dir();
    const std::string clip = small_clip(dir);
    tool_result r = run_tool(demotool, "clip " + clip);
    ASSERT_EQ(r.status, 0) << r.err;
    // Width, height, frame count and milliseconds per frame: 1000 / 25 = 40.
    EXPECT_EQ(r.out, "6 4 5 40\n");

    // Frame 0 is asked for by leaving --frame out, which tests the default; frame 3 is named.
    for (int f : {0, 3}) {
        const std::string raw = dir + "/f.raw";
        r = run_tool(demotool, "clip " + clip + (f ? " --frame " + std::to_string(f) : "") + " --raw " + raw);
        ASSERT_EQ(r.status, 0) << r.err;
        const bytes data = read_bytes(raw);
        ASSERT_EQ(data.size(), 6u * 4 * 4);
        // As clip_frame leaves it: right way up, mirrored, top byte 0.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Mirrored: output column 0 shows source column 5. The first pixel of frame 3 is
                // thus pattern(3, 5, 0), stored as the bytes 45, 0, 95, 0.
                const uint32_t p = pattern(f, 5 - x, y);
                const uint8_t* b = data.data() + (y * 6 + x) * 4;
                ASSERT_EQ(b[0], p & 0xFF);
                ASSERT_EQ(b[1], (p >> 8) & 0xFF);
                ASSERT_EQ(b[2], (p >> 16) & 0xFF);
                ASSERT_EQ(b[3], 0);
            }
    }
}

class ClipCommandFailures : public testing::TestWithParam<tool_failure_case> {};

TEST_P(ClipCommandFailures, ExitStatusAndMessage)
{
    const std::string dir = fixture_dir();
    small_clip(dir);
    ASSERT_TRUE(write_bytes(dir + "/text.avi", bytes(100, 'z')));
    const std::string args = with_dir(GetParam().args, dir);
    const tool_result r = run_tool(demotool, args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// Status 1 is for a file that cannot be read as a clip, 2 for a bad command line. The clip has
// frames 0 to 4, so 5 is the first one out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipCommandFailures,
    testing::Values(tool_failure_case{"missing_file", "clip DIR/none.avi", 1, "none.avi: cannot open"},
                    tool_failure_case{"not_a_clip", "clip DIR/text.avi", 1, "Failed to open avi stream"},
                    tool_failure_case{"frame_past_the_end", "clip DIR/c.avi --frame 5", 2, "out of range"},
                    tool_failure_case{"bad_frame_number", "clip DIR/c.avi --frame 2x", 2, "--frame needs a frame number"},
                    tool_failure_case{"negative_frame", "clip DIR/c.avi --frame -1", 2, "--frame needs a frame number"},
                    tool_failure_case{"no_file", "clip", 2, "missing FILE"}),
    [](const testing::TestParamInfo<tool_failure_case>& info) { return std::string(info.param.name); });

} // namespace
