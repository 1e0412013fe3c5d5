/*
 * Runs the built demotool program's image command on small pictures written by the tests, and
 * checks its exit status, its two streams and the files it exports. The pixels of a TGA are
 * followed through to the raw and PNG outputs, which must agree byte for byte. A truncated JPG
 * covers the case between success and failure, and a parameterised test covers bad files and bad
 * command lines.
 */
#include "support/image_writers.h"
#include "support/tool_runner.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

const std::string demotool = std::string(VELMAR_BIN_DIR) + "/demotool";

// A 3 x 2 32-bit TGA with distinct pixels, alpha included.
std::string small_tga(const std::string& dir)
{
    // Six pixels with six different top bytes, 0x00 and 0xFF among them, so a lost, forced or
    // premultiplied alpha shows up in the comparison.
    bytes file = tga_header({.type = 2, .width = 3, .height = 2, .depth = 32});
    for (uint32_t p : {0x80102030u, 0x01405060u, 0xFF708090u, 0x00A0B0C0u, 0x7FD0E0F0u, 0x12345678u})
        tga_put_pixel(file, p, 32);
    const std::string path = dir + "/s.tga";
    EXPECT_TRUE(write_bytes(path, file));
    return path;
}

TEST(ImageCommand, PrintsTheSizeFirstAndWritesRawAndPng)
{
    const std::string dir = fixture_dir();
    const std::string tga = small_tga(dir);
    // The two options use the two spellings on purpose: the file name as the next argument, and
    // joined with an equals sign.
    const tool_result r = run_tool(demotool, "image " + tga + " --raw " + dir + "/o.raw --png=" + dir + "/o.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 2\n");
    // The TGA is an 18-byte header followed by 6 * 4 bytes of pixels, so the raw file must equal
    // its last 24 bytes.
    const bytes raw = read_bytes(dir + "/o.raw");
    const bytes tga_bytes = read_bytes(tga);
    // Raw is the pixels as in memory: B, G, R, top byte, which is how the TGA stores them.
    EXPECT_EQ(raw, bytes(tga_bytes.begin() + 18, tga_bytes.end()));

    // libpng's simplified reader wants a zeroed structure with the version set before the file is
    // opened.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/o.png").c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The format has to be chosen before PNG_IMAGE_SIZE, which depends on it: 3 * 2 * 4 = 24 bytes
    // here. BGRA is the byte order of the raw file, so the two can be compared directly.
    image.format = PNG_FORMAT_BGRA;
    bytes bgra(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr));
    EXPECT_EQ(bgra, raw);
}

// A JPG cut inside its data is shown as libjpeg leaves it, with one warning.
TEST(ImageCommand, CutJpgDecodesWithOneWarningLine)
{
    const std::string dir = fixture_dir();
    std::vector<uint32_t> pixels(40 * 24);
    // A smooth gradient that stays within a byte: red reaches 39 * 6 = 234 and green 23 * 10 =
    // 230.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i % 40 * 6) << 16 | uint32_t(i / 40 * 10) << 8 | 0x40;
    ASSERT_TRUE(write_jpg(dir + "/whole.jpg", pixels.data(), 40, 24, 90));
    const bytes whole = read_bytes(dir + "/whole.jpg");
    // Dropping the last 40 bytes removes the end marker and some picture data but leaves the
    // header, so the size is still known.
    ASSERT_TRUE(write_bytes(dir + "/cut.jpg", bytes(whole.begin(), whole.end() - 40)));
    const tool_result r = run_tool(demotool, "image " + dir + "/cut.jpg");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "40 24\n");
    // Compared whole, so a second warning would fail the test.
    EXPECT_EQ(r.err, dir + "/cut.jpg: warning: Premature end of JPEG file\n");
}

class ImageCommandFailures : public testing::TestWithParam<tool_failure_case> {};

TEST_P(ImageCommandFailures, ExitStatusAndMessage)
{
    const std::string dir = fixture_dir();
    small_tga(dir);
    ASSERT_TRUE(write_bytes(dir + "/bad.png", bytes{1, 2, 3, 4, 5, 6}));
    // 24929 * 673 = 16777217, one pixel over the limit. Only the header is written, so the size
    // must be refused before the missing pixels are noticed.
    ASSERT_TRUE(write_bytes(dir + "/big.tga", tga_header({.type = 2, .width = 24929, .height = 673})));
    const std::string args = with_dir(GetParam().args, dir);
    const tool_result r = run_tool(demotool, args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// s.gif does not exist either, yet the message expected is the one about the loader: the extension
// is judged before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageCommandFailures,
    testing::Values(tool_failure_case{"missing_file", "image DIR/none.png", 1, "Error loading file: No such file"},
                    tool_failure_case{"bad_png", "image DIR/bad.png", 1, "bad.png: not a PNG file"},
                    tool_failure_case{"unknown_extension", "image DIR/s.gif", 1, "no image loader"},
                    tool_failure_case{"over_the_picture_limit", "image DIR/big.tga", 1,
                                      "big.tga: image of 24929 x 673 pixels is over the picture limit of 16777216 pixels\n"},
                    tool_failure_case{"no_file", "image", 2, "missing FILE"},
                    tool_failure_case{"two_files", "image DIR/s.tga DIR/s.tga", 2, "one FILE only"},
                    tool_failure_case{"raw_without_name", "image DIR/s.tga --raw", 2, "--raw needs a file name"},
                    tool_failure_case{"unknown_option", "image DIR/s.tga --flip", 2, "unknown option"}),
    [](const testing::TestParamInfo<tool_failure_case>& info) { return std::string(info.param.name); });

} // namespace
