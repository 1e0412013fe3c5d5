/*
 * Compares what the PNG loaders return with pixels the tests work out themselves, both for loading
 * by path into a gtex and for loading from a stream into a plain block. One sample formula feeds
 * both the written file and the expected pixels, so a mismatch points at decoding. The bad-input
 * cases start from a good file and damage its bytes, then compare the reported reason. A loaded
 * gtex is given back with gtex_release, a stream block with std::free, and the stream loader
 * leaves its size in loaded_width and loaded_height.
 */
#include "loaders/png.h"

#include "loaders/image_result.h"
#include "support/image_compare.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 7, H = 5; // odd sizes exercise the packing of small samples

// Samples of one row packed as the file stores them.
bytes pack(const std::vector<int>& samples, int depth)
{
    bytes out;
    if (depth >= 8) {
        for (int s : samples) {
            // PNG stores 16-bit samples high byte first.
            if (depth == 16)
                out.push_back(static_cast<uint8_t>(s >> 8));
            out.push_back(static_cast<uint8_t>(s));
        }
        return out;
    }
    int bits = 0, acc = 0;
    for (int s : samples) {
        // The leftmost sample ends up in the highest bits: at depth 2 the samples 1, 2, 3, 0 give
        // 01 10 11 00, which is 0x6C. Depths 1, 2 and 4 divide 8, so the bit count hits 8 exactly
        // and no sample straddles two bytes.
        acc = acc << depth | s;
        bits += depth;
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>(acc));
            bits = acc = 0;
        }
    }
    // A row ends on a byte boundary, so leftover bits move to the top and zeros fill the rest.
    // Seven 4-bit samples leave one over: a last sample of 9 is stored as 0x90.
    if (bits > 0)
        out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return out;
}

// For a palette, trns adds an alpha table; for grey and RGB it adds one transparent key colour. It
// has no effect on the types that carry their own alpha.
struct png_case {
    const char* name;
    int colour_type;
    int depth;
    bool trns = false;
    bool interlaced = false;
};

void PrintTo(const png_case& c, std::ostream* os) { *os << c.name; }

// Builds the fixture for a case and the pixels the loader must give for it.
void make_case(const png_case& c, png_fixture& f, std::vector<uint32_t>& want)
{
    f.width = W;
    f.height = H;
    f.colour_type = c.colour_type;
    f.bit_depth = c.depth;
    f.interlaced = c.interlaced;
    want.assign(W * H, 0);
    const int max = (1 << c.depth) - 1;
    // Repeatable samples that differ by column, row and channel, kept within the depth by the
    // modulo: at depth 2, sample(2, 1, 0) is (74 + 91) % 4 = 1.
    auto sample = [&](int x, int y, int ch) { return (x * 37 + y * 91 + ch * 53) % (max + 1); };
    // Brings a sample to 8 bits. A 16-bit value keeps its high byte, and smaller depths are
    // stretched over the full range: at depth 4, 9 becomes 9 * 255 / 15 = 153.
    auto to8 = [&](int v) { return c.depth == 16 ? v >> 8 : c.depth == 8 ? v : v * 255 / max; };
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        const int entries = max + 1 < 256 ? max + 1 : 256;
        // The casts wrap on purpose-sized entries: at index 100 the red value 300 is stored as 44.
        for (int i = 0; i < entries; ++i)
            f.palette.insert(f.palette.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
        // Only the first half of the entries get an alpha, which leaves the others to count as
        // opaque. With 4 entries the table is just 1 and 12.
        if (c.trns)
            for (int i = 0; i < entries / 2; ++i)
                f.trns.push_back(static_cast<uint8_t>(i * 11 + 1));
    }
    if (c.trns && c.colour_type == PNG_COLOR_TYPE_GRAY) {
        f.trns_key = true;
        // The key is taken from a pixel of the picture itself, so at least one pixel must come out
        // transparent. At depth 8 it is 37 + 91 = 128.
        f.key_grey = static_cast<uint16_t>(sample(1, 1, 0));
    }
    if (c.trns && c.colour_type == PNG_COLOR_TYPE_RGB) {
        f.trns_key = true;
        // All three parts come from pixel (2, 3), again so that the key occurs: at depth 8 they
        // are 91, 144 and 197.
        f.key_r = static_cast<uint16_t>(sample(2, 3, 0));
        f.key_g = static_cast<uint16_t>(sample(2, 3, 1));
        f.key_b = static_cast<uint16_t>(sample(2, 3, 2));
    }
    for (int y = 0; y < H; ++y) {
        std::vector<int> row;
        for (int x = 0; x < W; ++x) {
            uint32_t& p = want[static_cast<size_t>(y) * W + x];
            const int s0 = sample(x, y, 0), s1 = sample(x, y, 1), s2 = sample(x, y, 2), s3 = sample(x, y, 3);
            switch (c.colour_type) {
            case PNG_COLOR_TYPE_PALETTE: {
                const int i = s0 % (static_cast<int>(f.palette.size()) / 3);
                row.push_back(i);
                p = uint32_t(f.palette[i * 3]) << 16 | uint32_t(f.palette[i * 3 + 1]) << 8 | f.palette[i * 3 + 2];
                // Without transparency data the top byte stays 0, not 0xFF. With it, entries
                // beyond the end of the alpha table are opaque.
                if (c.trns)
                    p |= uint32_t(i < static_cast<int>(f.trns.size()) ? f.trns[i] : 0xFF) << 24;
                break;
            }
            case PNG_COLOR_TYPE_GRAY:
                row.push_back(s0);
                // The multiplication copies the grey value into all three colour bytes: 0x99
                // becomes 0x999999.
                p = uint32_t(to8(s0)) * 0x010101u;
                // The key is compared with the raw sample, before scaling to 8 bits.
                if (c.trns)
                    p |= uint32_t(s0 == f.key_grey ? 0 : 0xFF) << 24;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                row.insert(row.end(), {s0, s3});
                p = uint32_t(to8(s0)) * 0x010101u | uint32_t(to8(s3)) << 24;
                break;
            case PNG_COLOR_TYPE_RGB:
                row.insert(row.end(), {s0, s1, s2});
                p = uint32_t(to8(s0)) << 16 | uint32_t(to8(s1)) << 8 | uint32_t(to8(s2));
                // Transparent only if all three raw samples match the key; a pixel sharing one or
                // two of them stays opaque.
                if (c.trns)
                    p |= uint32_t(s0 == f.key_r && s1 == f.key_g && s2 == f.key_b ? 0 : 0xFF) << 24;
                break;
            default: // RGBA
                row.insert(row.end(), {s0, s1, s2, s3});
                p = uint32_t(to8(s3)) << 24 | uint32_t(to8(s0)) << 16 | uint32_t(to8(s1)) << 8 | uint32_t(to8(s2));
            }
        }
        f.rows.push_back(pack(row, c.depth));
    }
}

class PngColourTypes : public testing::TestWithParam<png_case> {};

TEST_P(PngColourTypes, LoadAsPixels)
{
    png_fixture f;
    std::vector<uint32_t> want;
    make_case(GetParam(), f, want);
    const std::string path = fixture_dir() + "/image.png";
    ASSERT_TRUE(write_png(path, f));
    image_set_debug_output(nullptr);

    gtex img{};
    // An expected size of 0 x 0 lets a picture of another size through, here 7 x 5.
    ASSERT_TRUE(gtex_try_load_png(path.c_str(), &img, 0, 0)) << image_failure_reason();
    EXPECT_EQ(img.width, W);
    EXPECT_EQ(img.height, H);
    EXPECT_EQ(img.count, W * H);
    EXPECT_TRUE(images_equal(img.pixels, want.data(), W, H, std::string("png_") + GetParam().name));
    gtex_release(img);

    uint32_t* block = gtex_load_png_stream(std::fopen(path.c_str(), "rb"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(loaded_width, W);
    EXPECT_EQ(loaded_height, H);
    EXPECT_TRUE(images_equal(block, want.data(), W, H, std::string("png_stream_") + GetParam().name));
    std::free(block);
}

// The two optional flags are trns and interlaced, in that order, so the interlaced case has to
// spell out false for the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngColourTypes,
    testing::Values(png_case{"rgb8", PNG_COLOR_TYPE_RGB, 8}, png_case{"rgb16", PNG_COLOR_TYPE_RGB, 16},
                    png_case{"rgb8_key", PNG_COLOR_TYPE_RGB, 8, true}, png_case{"rgba8", PNG_COLOR_TYPE_RGBA, 8},
                    png_case{"rgba16", PNG_COLOR_TYPE_RGBA, 16}, png_case{"grey1", PNG_COLOR_TYPE_GRAY, 1},
                    png_case{"grey2", PNG_COLOR_TYPE_GRAY, 2}, png_case{"grey4", PNG_COLOR_TYPE_GRAY, 4},
                    png_case{"grey8", PNG_COLOR_TYPE_GRAY, 8}, png_case{"grey16", PNG_COLOR_TYPE_GRAY, 16},
                    png_case{"grey8_key", PNG_COLOR_TYPE_GRAY, 8, true},
                    png_case{"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                    png_case{"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                    png_case{"palette1", PNG_COLOR_TYPE_PALETTE, 1}, png_case{"palette4", PNG_COLOR_TYPE_PALETTE, 4},
                    png_case{"palette8", PNG_COLOR_TYPE_PALETTE, 8},
                    png_case{"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, true},
                    png_case{"palette2_trns", PNG_COLOR_TYPE_PALETTE, 2, true},
                    png_case{"rgb8_interlaced", PNG_COLOR_TYPE_RGB, 8, false, true}),
    [](const testing::TestParamInfo<png_case>& info) { return std::string(info.param.name); });

// A 300 x 200 RGB picture with pixel (x, y) = x, y, x ^ y.
std::string write_300x200()
{
    // The width goes past 255 so that a column can't be held in one byte; the red value wraps, and
    // x = 299 is stored as 43.
    png_fixture f;
    f.width = 300;
    f.height = 200;
    for (int y = 0; y < 200; ++y) {
        bytes row;
        for (int x = 0; x < 300; ++x)
            row.insert(row.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y)});
        f.rows.push_back(row);
    }
    const std::string path = fixture_dir() + "/p300x200.png";
    EXPECT_TRUE(write_png(path, f));
    return path;
}

TEST(Png, SizeAndTopLeftPixel)
{
    const std::string path = write_300x200();
    image_set_debug_output(stdout);
    testing::internal::CaptureStdout();
    gtex img = gtex_load_png(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gtex_load_png()\nfile loaded\n");
    EXPECT_EQ(img.width, 300);
    EXPECT_EQ(img.height, 200);
    EXPECT_EQ(img.count, 60000);
    EXPECT_EQ(img.alias, img.pixels);
    EXPECT_EQ(img.pixels[0], 0x00000000u);
    EXPECT_EQ(img.pixels[1], 0x00010001u);
    // The last pixel, (299, 199): red 299 & 0xFF = 43, green 199, blue (299 ^ 199) & 0xFF = 236,
    // together 0x2BC7EC.
    EXPECT_EQ(img.pixels[300 * 199 + 299], uint32_t(299 & 0xFF) << 16 | 199u << 8 | ((299 ^ 199) & 0xFF));
    gtex_release(img);
}

TEST(Png, SizedLoaderRefusesOtherSizes)
{
    const std::string path = write_300x200();
    image_set_debug_output(nullptr);
    gtex img{};
    EXPECT_FALSE(gtex_try_load_png(path.c_str(), &img, 512, 288));
    EXPECT_STREQ(image_failure_reason(), "picture is 300 x 200 pixels, expected 512 x 288");
    // A refused picture leaves the zeroed struct without pixels, so there is nothing to release
    // before it is used again below.
    EXPECT_EQ(img.pixels, nullptr);
    ASSERT_TRUE(gtex_try_load_png(path.c_str(), &img, 300, 200));
    EXPECT_EQ(img.count, 60000);
    gtex_release(img);
}

TEST(PngDeathTest, SizedLoaderEndsWithStatusOne)
{
    // This style starts the test program anew for the child, which runs the test from its
    // beginning and so writes the picture again before it reaches the exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = write_300x200();
    // The pattern isn't anchored at the front, as the directory varies, but the final $ demands
    // that nothing follows this line on stderr.
    EXPECT_EXIT(gtex_load_png_sized(path.c_str(), 512, 288), testing::ExitedWithCode(1),
                "p300x200.png: picture is 300 x 200 pixels, expected 512 x 288\n$");
}

// ---- bad input -------------------------------------------------------------

bytes good_png()
{
    // The undamaged 16 x 16 RGB file that the bad-input cases start from, returned as bytes so
    // that each case can alter its own copy.
    png_fixture f;
    f.width = 16;
    f.height = 16;
    for (int y = 0; y < 16; ++y) {
        bytes row;
        for (int x = 0; x < 16 * 3; ++x)
            row.push_back(static_cast<uint8_t>(x * 31 + y * 17));
        f.rows.push_back(row);
    }
    const std::string path = fixture_dir() + "/good.png";
    EXPECT_TRUE(write_png(path, f));
    return read_bytes(path);
}

// The header chunk with another size and its CRC made right again.
bytes with_size(bytes file, uint32_t w, uint32_t h)
{
    // Width sits at offset 16 and height at 20, after the 8-byte signature and the chunk's length
    // and type. Both are stored high byte first: 100000 becomes 00 01 86 A0.
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        file[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    // The CRC covers the 4-byte chunk type and the 13 data bytes, from offset 12 to 28, and is
    // stored at 29. Left stale, it would make the file fail for its checksum instead of its size.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return file;
}

struct bad_png {
    const char* name;
    std::function<bytes(const bytes&)> make;
    // Only a part of the message, searched for in the full reason.
    const char* reason;
};

void PrintTo(const bad_png& c, std::ostream* os) { *os << c.name; }

class PngBadInput : public testing::TestWithParam<bad_png> {};

TEST_P(PngBadInput, FailsCleanly)
{
    const std::string path = fixture_dir() + "/bad.png";
    ASSERT_TRUE(write_bytes(path, GetParam().make(good_png())));
    image_set_debug_output(nullptr);

    gtex img{};
    EXPECT_FALSE(gtex_try_load_png(path.c_str(), &img, 0, 0));
    EXPECT_NE(std::string(image_failure_reason()).find(GetParam().reason), std::string::npos)
        << image_failure_reason();

    testing::internal::CaptureStderr();
    uint32_t* block = gtex_load_png_stream(std::fopen(path.c_str(), "rb"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(block, nullptr);
    // The reason now belongs to the stream call, and it must be the whole of stderr, with "stream"
    // standing where a path would be.
    EXPECT_EQ(err, std::string("stream: ") + image_failure_reason() + "\n");
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngBadInput,
    testing::Values(
        bad_png{"empty", [](const bytes&) { return bytes{}; }, "not a PNG file"},
        bad_png{"not_png", [](const bytes&) { return bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}; }, "not a PNG file"},
        bad_png{"signature_only", [](const bytes& g) { return bytes(g.begin(), g.begin() + 8); }, "bad PNG data"},
        bad_png{"cut_in_header", [](const bytes& g) { return bytes(g.begin(), g.begin() + 20); }, "bad PNG data"},
        bad_png{"cut_in_data", [](const bytes& g) { return bytes(g.begin(), g.begin() + g.size() / 2); }, "bad PNG data"},
        bad_png{"corrupt_data",
                [](const bytes& g) {
                    bytes b = g;
                    // The closing IEND chunk takes the last 12 bytes, so the changed byte lies
                    // before it and the file keeps its length and ending. XOR with a non-zero
                    // value is sure to change the byte.
                    b[b.size() - 20] ^= 0x55;
                    return b;
                },
                "bad PNG data"},
        bad_png{"zero_width", [](const bytes& g) { return with_size(g, 0, 16); }, "bad PNG data"},
        bad_png{"huge", [](const bytes& g) { return with_size(g, 100000, 100000); }, "over the picture limit"}),
    [](const testing::TestParamInfo<bad_png>& info) { return std::string(info.param.name); });

// The load fails on the picture limit, yet the size read from the header is still stored. Width
// and height differ so that a swap would show.
TEST(Png, StreamStoresTheSizeFromTheHeader)
{
    const std::string path = fixture_dir() + "/huge.png";
    ASSERT_TRUE(write_bytes(path, with_size(good_png(), 100000, 70000)));
    image_set_debug_output(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gtex_load_png_stream(std::fopen(path.c_str(), "rb")), nullptr);
    // The text isn't needed, but the call ends the capture and gives stderr back.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded_width, 100000);
    EXPECT_EQ(loaded_height, 70000);
}

} // namespace
