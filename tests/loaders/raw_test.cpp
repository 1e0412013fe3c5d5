/*
 * Small TGA files are written to the fixture directory, loaded into images made by gtex_create,
 * and compared with the bytes that went in. The two raw loaders take dimensions from the image and
 * data from a fixed file offset, 18 for 32-bit pixels and 786 for the alpha mask. Images are
 * prefilled with a known value so that pixels beyond the end of the data can be recognised. The
 * last two tests cover a missing file: the try variants return false and keep the image, while the
 * plain loaders exit the process.
 */
#include "loaders/raw.h"

#include "loaders/image_result.h"
#include "loaders/png.h"
#include "support/image_compare.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 32 x 32 32-bit uncompressed TGA with pixel i = 0xA0000000 + i * 0x010203.
bytes tga32(int w, int h)
{
    bytes file = tga_header({.type = 2, .width = w, .height = h, .depth = 32});
    // Pixel 1 is 0xA0010203; from i = 255 on the sum carries into the top byte, so in a 32 x 32
    // file all four bytes vary.
    for (int i = 0; i < w * h; ++i)
        tga_put_pixel(file, 0xA0000000u + static_cast<uint32_t>(i) * 0x010203u, 32);
    return file;
}

TEST(Raw32, PixelsAfterTheHeaderUnchanged)
{
    const std::string path = fixture_dir() + "/sprite.tga";
    const bytes file = tga32(32, 32);
    ASSERT_TRUE(write_bytes(path, file));
    gtex img = gtex_create(32, 32, 0);
    gtex_load_raw32(img, path.c_str());
    // Builds the first pixel lowest byte first, independent of the host's byte order. Each byte is
    // widened before shifting because a promoted int would overflow on 0xA0 << 24.
    EXPECT_EQ(img.pixels[0], uint32_t{file[18]} | uint32_t{file[19]} << 8 | uint32_t{file[20]} << 16 |
                                 uint32_t{file[21]} << 24);
    EXPECT_TRUE(images_equal(img.pixels, reinterpret_cast<const uint32_t*>(file.data() + 18), 32, 32, "raw32"));
    gtex_release(img);
}

TEST(Raw32, ReadsThePixelCountOfTheImageNotOfTheHeader)
{
    const std::string path = fixture_dir() + "/wide.tga";
    const bytes file = tga32(16, 4); // 64 pixels, header says 16 x 4
    ASSERT_TRUE(write_bytes(path, file));
    // The 16 pixels come from the file's first 16-pixel row, so image row 1 must hold file pixels
    // 4 to 7.
    gtex img = gtex_create(4, 4, 0x55); // 16 pixels
    gtex_load_raw32(img, path.c_str());
    EXPECT_TRUE(images_equal(img.pixels, reinterpret_cast<const uint32_t*>(file.data() + 18), 4, 4, "raw32_count"));

    // A file that ends early fills only what it holds.
    gtex big = gtex_create(16, 8, 0x55); // 128 pixels, the file has 64
    gtex_load_raw32(big, path.c_str());
    // Index 63 is the last pixel in the file, 0xA03F7EBD; index 64 is the first that must keep the
    // prefill.
    EXPECT_EQ(big.pixels[63], 0xA0000000u + 63u * 0x010203u);
    EXPECT_EQ(big.pixels[64], 0x55u);
    EXPECT_EQ(big.pixels[127], 0x55u);
    gtex_release(img);
    gtex_release(big);
}

// Pixel data that is not a multiple of 4 bytes: the whole pixels are read,
// the leftover bytes are ignored and the next pixel keeps its value.
TEST(Raw32, PartialLastPixelIsIgnored)
{
    for (int extra = 1; extra <= 3; ++extra) {
        SCOPED_TRACE(extra);
        const std::string path = fixture_dir() + "/partial.tga";
        bytes file = tga32(4, 1);
        // Grows the 34-byte file to 35, 36 or 37 bytes; a 0x99 showing up in pixel 4 would mean a
        // partial pixel was stored.
        file.resize(18 + 4 * 4 + static_cast<size_t>(extra), 0x99);
        ASSERT_TRUE(write_bytes(path, file));
        gtex img = gtex_create(6, 1, 0x55);
        gtex_load_raw32(img, path.c_str());
        EXPECT_EQ(img.pixels[3], 0xA0000000u + 3u * 0x010203u);
        EXPECT_EQ(img.pixels[4], 0x55u);
        EXPECT_EQ(img.pixels[5], 0x55u);
        gtex_release(img);
    }
}

TEST(Alpha8, TopBytesFromOffset786ColoursKept)
{
    const std::string path = fixture_dir() + "/mask.tga";
    bytes file = tga_header({.map_type = 1, .type = 1, .map_length = 256, .map_bits = 24, .width = 8, .height = 2, .depth = 8});
    // 786 is the 18-byte header plus 256 map entries of 3 bytes.
    file.resize(786, 0x77); // colour map: must be skipped, not applied
    for (int i = 0; i < 12; ++i) // 12 of 16 levels present
        file.push_back(static_cast<uint8_t>(i * 20 + 5));
    ASSERT_TRUE(write_bytes(path, file));
    gtex img = gtex_create(8, 2, 0x00ABCDEF);
    // The other pixels start with a zero top byte, so only this one can tell a level left alone
    // from a level cleared to 0.
    img.pixels[15] = 0x11ABCDEF;
    gtex_load_alpha8(img, path.c_str());
    for (int i = 0; i < 16; ++i) {
        const uint32_t top = i < 12 ? static_cast<uint32_t>(i * 20 + 5) : (i == 15 ? 0x11u : 0u);
        EXPECT_EQ(img.pixels[i], top << 24 | 0xABCDEFu) << i;
    }
    gtex_release(img);
}

TEST(StartupLoaders, MissingFileFailsWithTheReason)
{
    gtex img = gtex_create(2, 2, 0x42);
    EXPECT_FALSE(gtex_try_load_raw32(img, "no/such/sprite.tga"));
    // The reason is shared state that takes no image argument, so it is read straight after the
    // call it belongs to.
    EXPECT_STREQ(image_failure_reason(), "cannot open: No such file or directory");
    EXPECT_FALSE(gtex_try_load_alpha8(img, "no/such/mask.tga"));
    EXPECT_STREQ(image_failure_reason(), "cannot open: No such file or directory");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img.pixels[i], 0x42u);
    gtex_release(img);
}

// The start-up loaders end the process with status 1 and one line naming the file.
TEST(StartupLoadersDeathTest, MissingFileEndsWithStatusOne)
{
    // This style runs the test binary afresh for the child instead of continuing in a bare fork;
    // the parent survives and still releases img.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gtex img = gtex_create(2, 2, 0);
    // The pattern is searched for within stderr, so ^ and $ are needed to rule out further output.
    EXPECT_EXIT(gtex_load_raw32(img, "missing/light.tga"), testing::ExitedWithCode(1),
                "^missing/light.tga: cannot open: No such file or directory\n$");
    EXPECT_EXIT(gtex_load_alpha8(img, "missing/greets-1-256.tga"), testing::ExitedWithCode(1),
                "^missing/greets-1-256.tga: cannot open: No such file or directory\n$");
    EXPECT_EXIT(gtex_load_png("missing/velmar.png"), testing::ExitedWithCode(1),
                "^missing/velmar.png: cannot open: No such file or directory\n$");
    gtex_release(img);
}

} // namespace
