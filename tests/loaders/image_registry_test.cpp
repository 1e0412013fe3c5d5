/*
 * Checks how a file name's extension picks a decoder and how the picture size limit holds in TGA,
 * PNG and JPG. The tests write small files into the fixture directory, pass their paths to
 * gtex_load_file, and judge the returned block, loaded_width and loaded_height, and the text
 * captured from stdout or stderr. The debug output is shared state, so tests that write files set
 * it before loading. Returned blocks are released with std::free.
 */
#include "loaders/image_registry.h"

#include "loaders/image_result.h"
#include "loaders/input_limits.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the entries of /proc/self/fd, or gives 0 when that directory can't be opened. The count
// includes "." and ".." and the descriptor opendir itself holds, so only the difference between
// two calls means anything.
int open_descriptors()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d))
        ++n;
    if (d)
        closedir(d);
    return n;
}

// Either string may be null. The expected value is the int that ext_equal returns, 1 for equal and
// 0 for different.
struct ext_case {
    const char* a;
    const char* b;
    int equal;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Streaming a null
// char pointer is undefined behaviour, hence the substitute text.
void PrintTo(const ext_case& c, std::ostream* os) { *os << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null"); }

class ExtEqual : public testing::TestWithParam<ext_case> {};

TEST_P(ExtEqual, IgnoresCaseOnly)
{
    EXPECT_EQ(ext_equal(GetParam().a, GetParam().b), GetParam().equal);
}

// "PN" and "PNGX" make sure that neither string may be a mere prefix of the other. Two empty
// strings are equal, but a null matches nothing, not even another null.
INSTANTIATE_TEST_SUITE_P(Cases, ExtEqual,
                         testing::Values(ext_case{"PNG", "png", 1}, ext_case{"PNG", "Png", 1}, ext_case{"PNG", "PNG", 1},
                                         ext_case{"PNG", "PN", 0}, ext_case{"PNG", "PNGX", 0}, ext_case{"TGA", "tgb", 0},
                                         ext_case{"", "", 1}, ext_case{"JPG", "", 0}, ext_case{"JPG", nullptr, 0},
                                         ext_case{nullptr, nullptr, 0}));

TEST(ImageRegistry, TableOrder)
{
    EXPECT_STREQ(image_loaders[0].extension, "JPG");
    EXPECT_STREQ(image_loaders[1].extension, "TGA");
    EXPECT_STREQ(image_loaders[2].extension, "PNG");
}

// A 2 x 1 TGA written under several names.
std::string tga_named(const std::string& dir, const std::string& name)
{
    bytes file = tga_header({.type = 2, .width = 2, .height = 1, .depth = 24});
    tga_put_pixel(file, 0x112233, 24);
    tga_put_pixel(file, 0x445566, 24);
    const std::string path = dir + "/" + name;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so don't compile
    // in a function that returns a string.
    EXPECT_TRUE(write_bytes(path, file));
    return path;
}

TEST(ImageRegistry, ExtensionPicksTheDecoderIgnoringCase)
{
    const std::string dir = fixture_dir();
    for (const char* name : {"a.tga", "b.TGA", "c.Tga"}) {
        const std::string path = tga_named(dir, name);
        image_set_debug_output(stdout);
        testing::internal::CaptureStdout();
        uint32_t* block = gtex_load_file(path.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(block, nullptr) << name;
        EXPECT_EQ(loaded_width, 2);
        EXPECT_EQ(loaded_height, 1);
        EXPECT_EQ(block[0], 0x112233u);
        EXPECT_EQ(block[1], 0x445566u);
        // Skips the one-letter stem and the dot: "b.TGA" gives "TGA". The message must show the
        // extension as the file name spells it, not as the table does.
        const std::string ext = std::string(name).substr(2);
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // decoder may print more lines after it.
        EXPECT_EQ(out.rfind("found the extention to be in list of loaders (" + ext + ")\n", 0), 0u) << out;
        std::free(block);
    }
}

// The content is PNG while the name also holds ".tga", so choosing by the first dot would hand PNG
// data to the wrong decoder.
TEST(ImageRegistry, LastDotCounts)
{
    const std::string dir = fixture_dir();
    png_fixture f;
    f.width = 3;
    f.height = 1;
    f.rows = {bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const std::string path = dir + "/picture.tga.png";
    ASSERT_TRUE(write_png(path, f));
    image_set_debug_output(nullptr);
    uint32_t* block = gtex_load_file(path.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x010203u);
    EXPECT_EQ(block[2], 0x070809u);
    std::free(block);
}

// The names cover no dot, an unknown extension, a known one with an extra letter, and nothing
// after the dot. The content is a valid TGA each time, so the null result comes from the name
// alone. Debug output is on, which makes the empty stdout a real check.
TEST(ImageRegistry, NoOrUnknownExtensionReturnsNullQuietlyAndCloses)
{
    const std::string dir = fixture_dir();
    image_set_debug_output(stdout);
    for (const char* name : {"noext", "image.gif", "image.pngx", "image."}) {
        const std::string path = tga_named(dir, name);
        // Counted before the captures start and compared after both have ended, since capturing
        // opens descriptors of its own.
        const int before = open_descriptors();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(gtex_load_file(path.c_str()), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(open_descriptors(), before) << name;
    }
}

TEST(ImageRegistry, MissingFilePrintsOneLine)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(gtex_load_file("no/such/file.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error loading file: No such file or directory (no/such/file.png)\n");
}

TEST(ImageRegistry, DecoderFailureNamesTheFile)
{
    const std::string dir = fixture_dir();
    const char* names[] = {"bad.png", "bad.jpg", "bad.tga"};
    for (const char* name : names) {
        const std::string path = dir + "/" + name;
        ASSERT_TRUE(write_bytes(path, bytes{'n', 'o', 'p', 'e'}));
        image_set_debug_output(nullptr);
        const int before = open_descriptors();
        testing::internal::CaptureStderr();
        EXPECT_EQ(gtex_load_file(path.c_str()), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        // The reason is still readable after the call, and the printed line must be exactly the
        // path, a colon and that reason.
        EXPECT_EQ(err, path + ": " + image_failure_reason() + "\n");
        EXPECT_EQ(open_descriptors(), before) << name;
    }
}

// Files at the picture limit and one pixel past it (24929 x 673 is 4096 x 4096
// plus one), in every format, made small: a TGA header alone (the pixels a
// file lacks stay 0), a one-bit grey PNG, a tiny JPG whose frame header states
// the size (the library fills what the file lacks).
bytes tga_sized(int w, int h) { return tga_header({.type = 2, .width = w, .height = h, .depth = 32}); }

bytes png_sized(int w, int h)
{
    png_fixture f;
    f.width = w;
    f.height = h;
    f.colour_type = 0;
    f.bit_depth = 1;
    // One-bit rows are rounded up to whole bytes: 4096 pixels take 512 bytes, 24929 take (24929 +
    // 7) / 8 = 3117.
    f.rows.assign(static_cast<size_t>(h), bytes(static_cast<size_t>(w + 7) / 8, 0));
    const std::string path = fixture_dir() + "/sized.png";
    EXPECT_TRUE(write_png(path, f));
    return read_bytes(path);
}

bytes jpg_sized(int w, int h)
{
    const std::vector<uint32_t> pixels(16 * 16, 0x336699);
    const std::string path = fixture_dir() + "/sized.jpg";
    EXPECT_TRUE(write_jpg(path, pixels.data(), 16, 16, 90));
    return jpg_with_frame_size(read_bytes(path), w, h);
}

// The name is also the file name, so its extension selects the decoder. The bytes come from a
// function so that the large pictures are built when their test runs, not when the cases are
// registered.
struct limit_case {
    const char* name;
    std::function<bytes()> make;
    bool loads;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class PictureLimit : public testing::TestWithParam<limit_case> {};

TEST_P(PictureLimit, AtTheLimitLoadsOnePixelOverFails)
{
    const std::string path = fixture_dir() + "/" + GetParam().name;
    ASSERT_TRUE(write_bytes(path, GetParam().make()));
    image_set_debug_output(nullptr);
    testing::internal::CaptureStderr();
    uint32_t* block = gtex_load_file(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    if (GetParam().loads) {
        ASSERT_NE(block, nullptr) << err;
        EXPECT_EQ(int64_t{loaded_width} * loaded_height, LIMIT_PICTURE_PIXELS);
        // Reading index 16777215 touches the very end of the block, and the top byte is 0 because
        // none of these files carries transparency.
        EXPECT_EQ(block[LIMIT_PICTURE_PIXELS - 1] >> 24, 0u); // the last pixel is there
    } else {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(err, path + ": image of 24929 x 673 pixels is over the picture limit of 16777216 pixels\n");
    }
    // Freeing null does nothing, so both branches can share this line.
    std::free(block);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureLimit,
    testing::Values(limit_case{"at_limit.tga", [] { return tga_sized(4096, 4096); }, true},
                    limit_case{"over.tga", [] { return tga_sized(24929, 673); }, false},
                    limit_case{"at_limit.png", [] { return png_sized(4096, 4096); }, true},
                    limit_case{"over.png", [] { return png_sized(24929, 673); }, false},
                    limit_case{"at_limit.jpg", [] { return jpg_sized(4096, 4096); }, true},
                    limit_case{"over.jpg", [] { return jpg_sized(24929, 673); }, false}),
    [](const testing::TestParamInfo<limit_case>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "over.tga" becomes
        // "over_tga". A name must hold exactly one dot: with none, find would give an index out of
        // range.
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

} // namespace
