// demotool sheet: console dumps cut to their picture, halved and tiled.
#include "platform/png_read.h"
#include "platform/ptc.h"
#include "support/files.h"
#include "support/tool_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes console images with known pixels, runs demotool sheet over them and reads the resulting
// PNG back to check single pixels. The values are chosen so that a wrong cut, average or position
// shows up as a different colour. The failure cases check the exit status and which file the
// message names.
const std::string demotool = std::string(VELMAR_BIN_DIR) + "/demotool";

// A console image: letterbox rows in `bars`, picture rows of columns that
// alternate between 0 and `lit`, so each halved pixel is their average.
std::string console_image(const char* name, uint32_t bars, uint32_t lit)
{
    std::vector<uint32_t> px(512 * 384, bars);
    // Rows 48 to 335 are the picture, 288 of them, with 48 letterbox rows above and below. Halved,
    // that is 256 by 144.
    for (int y = 48; y < 336; ++y)
        for (int x = 0; x < 512; ++x)
            px[y * 512 + x] = x % 2 != 0 ? lit : 0;
    const std::string path = scratch_path(name);
    ptc::write_png(path.c_str(), px.data(), 512, 384);
    return path;
}

TEST(SheetCommand, HalvesThePicturesAndTilesThemApart)
{
    // A 2x2 block holds 0 and 255 twice each: (510 + 2) / 4 = 128, or 0x80. The white bars would
    // show at once if they were not cut.
    const std::string a = console_image("a.png", 0xFFFFFF, 0xFF0000);
    const std::string b = console_image("b.png", 0xFFFFFF, 0x00FF02);
    const std::string out = scratch_path("sheet.png");
    const tool_result r = run_tool(demotool, "sheet " + out + " " + a + " " + b + " " + a + " --columns 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb(out, px, w, h));
    // Two columns of 256 with a gap of 4, so the second picture starts at x = 260.
    ASSERT_EQ(w, 256 + 4 + 256);
    ASSERT_EQ(h, 144 + 4 + 144);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
    EXPECT_EQ(at(0, 0), 0x800000u) << "the letterbox rows are cut, the columns averaged";
    EXPECT_EQ(at(255, 143), 0x800000u);
    EXPECT_EQ(at(258, 0), 0u) << "the gap";
    EXPECT_EQ(at(260, 0), 0x008001u) << "(0 + 2 + 2 rounding) / 4";
    EXPECT_EQ(at(0, 148), 0x800000u) << "the third picture starts the second row";
    // This point is in the second column of the second row, which three pictures leave empty.
    EXPECT_EQ(at(300, 200), 0u) << "no fourth picture";
}

TEST(SheetCommand, PicturesOfAnotherSizeOrNoneFail)
{
    const std::string a = console_image("c.png", 0, 0x808080);
    std::vector<uint32_t> small(64 * 32, 0x123456);
    const std::string other = scratch_path("small.png");
    ptc::write_png(other.c_str(), small.data(), 64, 32);
    const std::string out = scratch_path("bad-sheet.png");
    const tool_result mixed = run_tool(demotool, "sheet " + out + " " + a + " " + other);
    EXPECT_EQ(mixed.status, 1);
    // The first picture sets the size, so the message names the second.
    EXPECT_EQ(mixed.err, "demotool sheet: " + other + ": the picture is not the size of the first one\n");
    // Leaving out the pictures is a usage error with status 2; a picture that can't be read gives
    // 1.
    const tool_result none = run_tool(demotool, "sheet " + out);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("missing PICTURE"), std::string::npos) << none.err;
    const tool_result missing = run_tool(demotool, "sheet " + out + " " + scratch_path("nothing.png"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.png: "), std::string::npos) << missing.err;
}

} // namespace
