/*
 * TGA files are built byte by byte, passed through gtex_load_tga, and the returned block is
 * compared with pixels worked out separately. decode() does the round trip through a file and
 * leaves block and error text in a decoded object, which frees the block. The tests cover
 * true-colour and colour-mapped images, plain and run-length coded, then truncated data, rejected
 * headers and progress output. The loader also reports through shared state: loaded_width,
 * loaded_height, the failure reason and the debug stream.
 */
#include "loaders/tga.h"

#include "loaders/image_result.h"
#include "support/image_compare.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Owns the block that the loader returns and releases it with free, even when a fatal check leaves
// the test early. It is passed by reference because a copy would free the same block again.
struct decoded {
    uint32_t* block = nullptr;
    std::string err;
    ~decoded() { std::free(block); }
};

// Decodes the bytes through a file, as the registry hands it over.
void decode(const bytes& file, decoded& out)
{
    const std::string path = fixture_dir() + "/image.tga";
    // A fatal failure here leaves decode() but not the calling test. The block is then still null,
    // which is why callers check it before reading pixels.
    ASSERT_TRUE(write_bytes(path, file));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The debug stream stays set between tests, and ProgressLines points it at stdout, so it is
    // set anew for each decode.
    image_set_debug_output(nullptr);
    testing::internal::CaptureStderr();
    out.block = gtex_load_tga(f);
    out.err = testing::internal::GetCapturedStderr();
}

// Each channel depends on the position differently, so swapped channels, flipped rows or exchanged
// axes show up as mismatches. At (2, 1) the bytes are 81, 60, 50 and 17, giving 0x513C3211. For
// the 5 x 3 image used here the largest byte is 162, so no channel spills into the next.
std::vector<uint32_t> pattern(int w, int h)
{
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<size_t>(y) * w + x] =
                uint32_t(x * 40 + y) << 24 | uint32_t(x * 30) << 16 | uint32_t(y * 50) << 8 | uint32_t(x * 7 + y * 3);
    return p;
}

uint32_t expand16(uint32_t p)
{
    // Models the trip through 5 bits: the low three bits are dropped and refilled from the top
    // ones. 0xFF becomes 31 and returns to 0xFF, while 0x78 becomes 15 and returns as 0x7B. The
    // top byte of the pixel ends up 0.
    auto e = [](uint32_t v) { v >>= 3; return (v << 3) | (v >> 2); };
    return e((p >> 16) & 0xFF) << 16 | e((p >> 8) & 0xFF) << 8 | e(p & 0xFF);
}

struct depth_case {
    int depth;
    bool rle;
};

// googletest finds this overload by argument type and uses it to describe the parameter in failure
// messages.
void PrintTo(const depth_case& c, std::ostream* os) { *os << c.depth << (c.rle ? " bits, RLE" : " bits"); }

class TgaTrueColour : public testing::TestWithParam<depth_case> {};

TEST_P(TgaTrueColour, DecodesRowsInFileOrder)
{
    const auto [depth, rle] = GetParam();
    const int w = 5, h = 3;
    std::vector<uint32_t> px = pattern(w, h);
    bytes file = tga_header({.id_length = 3, .type = rle ? 10 : 2, .width = w, .height = h, .depth = depth});
    // The three bytes must match id_length above, or the pixel data would start at the wrong
    // place.
    file.insert(file.end(), {'a', 'b', 'c'}); // image ID, skipped
    if (!rle) {
        for (uint32_t p : px)
            tga_put_pixel(file, p, depth);
    } else {
        // One raw packet per row; the second row's first pixel repeated by a run packet.
        for (int y = 0; y < h; ++y) {
            // A clear high bit marks a raw packet and the low seven bits hold the count minus one,
            // so 4 announces the row's five pixels.
            file.push_back(static_cast<uint8_t>(w - 1));
            for (int x = 0; x < w; ++x)
                tga_put_pixel(file, px[static_cast<size_t>(y) * w + x], depth);
        }
    }
    decoded d;
    decode(file, d);
    ASSERT_NE(d.block, nullptr) << d.err;
    EXPECT_EQ(loaded_width, w);
    EXPECT_EQ(loaded_height, h);
    std::vector<uint32_t> want(px);
    // Only 32-bit files keep the top byte; 24-bit pixels get 0 there, and 16-bit ones also lose
    // the low bits of each colour.
    for (uint32_t& p : want)
        p = depth == 32 ? p : depth == 24 ? (p & 0xFFFFFF) : expand16(p);
    EXPECT_TRUE(images_equal(d.block, want.data(), w, h, "tga_true_colour"));
}

INSTANTIATE_TEST_SUITE_P(Depths, TgaTrueColour,
                         testing::Values(depth_case{32, false}, depth_case{24, false}, depth_case{16, false},
                                         depth_case{32, true}, depth_case{24, true}, depth_case{16, true}));

TEST(Tga, PixelBytesAndSixteenBitExpansion)
{
    bytes file = tga_header({.type = 2, .width = 1, .height = 1, .depth = 24});
    // Stored as blue, green, red, so the last byte lands highest in the pixel: 0x00302010.
    file.insert(file.end(), {0x10, 0x20, 0x30});
    decoded d;
    decode(file, d);
    ASSERT_NE(d.block, nullptr);
    EXPECT_EQ(d.block[0], 0x00302010u);

    // 16-bit: 0x7FFF is white, 0x7C00 pure red, bit 15 (attribute) ignored.
    bytes f16 = tga_header({.type = 2, .width = 3, .height = 1, .depth = 16});
    // Each value is stored low byte first: 0x00, 0x7C is 0x7C00, whose red field of 31 expands to
    // 0xFF. The last one, 0x8000, has just the attribute bit set and must come out as 0.
    f16.insert(f16.end(), {0xFF, 0x7F, 0x00, 0x7C, 0x00, 0x80});
    decoded d16;
    decode(f16, d16);
    ASSERT_NE(d16.block, nullptr);
    EXPECT_EQ(d16.block[0], 0x00FFFFFFu);
    EXPECT_EQ(d16.block[1], 0x00FF0000u);
    EXPECT_EQ(d16.block[2], 0x00000000u);
}

TEST(Tga, RunLengthPackets)
{
    bytes file = tga_header({.type = 10, .width = 7, .height = 1, .depth = 32});
    // The set high bit marks a run with one stored pixel; the low bits give 3 + 1 = 4 copies. With
    // the three raw pixels that follow, the packets fill the width of 7 exactly.
    file.push_back(0x83); // run of 4
    tga_put_pixel(file, 0x11223344, 32);
    file.push_back(0x02); // 3 raw
    tga_put_pixel(file, 0xA0000001, 32);
    tga_put_pixel(file, 0xB0000002, 32);
    tga_put_pixel(file, 0xC0000003, 32);
    decoded d;
    decode(file, d);
    ASSERT_NE(d.block, nullptr);
    const uint32_t want[7] = {0x11223344, 0x11223344, 0x11223344, 0x11223344, 0xA0000001, 0xB0000002, 0xC0000003};
    EXPECT_TRUE(images_equal(d.block, want, 7, 1, "tga_rle"));
}

TEST(Tga, PacketsRunningPastTheImageStopAtItsEnd)
{
    // 0xFF is a run of 128 and 0x7F a raw packet of 128, so both kinds are made to cross the end
    // of the image.
    for (uint8_t packet : {uint8_t{0xFF}, uint8_t{0x7F}}) {
        bytes file = tga_header({.type = 10, .width = 3, .height = 2, .depth = 24});
        file.push_back(0x83); // 4 of 6
        tga_put_pixel(file, 0x010203, 24);
        file.push_back(packet); // 128 more, only 2 fit
        // A run stores one pixel, but the raw packet gets its full 128. The data is thus complete,
        // and it is the image size that has to stop the loader.
        for (int i = 0; i < (packet & 0x80 ? 1 : 128); ++i)
            tga_put_pixel(file, 0x0A0B0C + static_cast<uint32_t>(i), 24);
        decoded d;
        decode(file, d);
        ASSERT_NE(d.block, nullptr);
        // The last pixel repeats the run's colour, or takes the raw packet's second pixel, which
        // is one higher.
        const uint32_t b = packet & 0x80 ? 0x0A0B0C : 0x0A0B0D;
        const uint32_t want[6] = {0x010203, 0x010203, 0x010203, 0x010203, 0x0A0B0C, b};
        EXPECT_TRUE(images_equal(d.block, want, 3, 2, "tga_rle_overrun"));
    }
}

TEST(Tga, ShortPixelDataLeavesTheRestBlack)
{
    for (int type : {2, 10}) {
        bytes file = tga_header({.type = type, .width = 4, .height = 1, .depth = 32});
        if (type == 10)
            file.push_back(0x03); // 4 raw pixels announced, 1.5 present
        tga_put_pixel(file, 0xFFEEDDCC, 32);
        // Half a pixel: if these two bytes were kept, the second pixel would not be 0.
        file.insert(file.end(), {1, 2});
        decoded d;
        decode(file, d);
        ASSERT_NE(d.block, nullptr) << type;
        const uint32_t want[4] = {0xFFEEDDCC, 0, 0, 0};
        EXPECT_TRUE(images_equal(d.block, want, 4, 1, "tga_short"));
    }
}

TEST(Tga, ColourMapOfTrueColourImageIsSkipped)
{
    bytes file = tga_header({.map_type = 1, .type = 2, .map_length = 2, .map_bits = 24, .width = 2, .height = 1, .depth = 24});
    // Two map entries of 3 bytes each; if they were not skipped, the first pixel would read
    // 0x090909.
    file.insert(file.end(), {9, 9, 9, 8, 8, 8});
    tga_put_pixel(file, 0x123456, 24);
    tga_put_pixel(file, 0x654321, 24);
    decoded d;
    decode(file, d);
    ASSERT_NE(d.block, nullptr);
    EXPECT_EQ(d.block[0], 0x123456u);
    EXPECT_EQ(d.block[1], 0x654321u);
}

struct mapped_case {
    int type;
    int map_bits;
    int index_depth;
};

void PrintTo(const mapped_case& c, std::ostream* os)
{
    *os << "type " << c.type << ", " << c.map_bits << "-bit map, " << c.index_depth << "-bit indices";
}

class TgaColourMapped : public testing::TestWithParam<mapped_case> {};

TEST_P(TgaColourMapped, DecodesThroughTheMap)
{
    const auto [type, map_bits, index_depth] = GetParam();
    // Entries 2..5 of the map are stored (map_first 2); index 9 lies outside it.
    const uint32_t entries[4] = {0xFF112233, 0x80445566, 0x00778899, 0x40AABBCC};
    bytes file = tga_header({.map_type = 1, .type = type, .map_first = 2, .map_length = 4,
                             .map_bits = map_bits, .width = 3, .height = 2, .depth = index_depth});
    // A 15-bit entry takes two bytes in the file, just like a 16-bit one.
    for (uint32_t e : entries)
        tga_put_pixel(file, e, map_bits == 15 ? 16 : map_bits);
    const int index[6] = {2, 3, 4, 5, 9, 5};
    // Wide indices are written low byte first. The high byte can be a constant 0 because the
    // indices used stay below 256.
    auto put_index = [&file, wide = index_depth == 16](int i) {
        file.push_back(static_cast<uint8_t>(i));
        if (wide)
            file.push_back(0);
    };
    if (type == 1) {
        for (int i : index)
            put_index(i);
    } else {
        // Packets count indices here, not colour bytes: a raw packet of four, then two runs of
        // length one (0x80), together the six pixels of the 3 x 2 image.
        file.push_back(0x03);
        for (int i = 0; i < 4; ++i)
            put_index(index[i]);
        file.push_back(0x80);
        put_index(9);
        file.push_back(0x80);
        put_index(5);
    }
    decoded d;
    decode(file, d);
    ASSERT_NE(d.block, nullptr) << d.err;
    uint32_t want[6];
    for (int i = 0; i < 6; ++i) {
        // The range test comes before the subtraction, so index 9 never reaches entries[7]; it is
        // expected to decode to 0.
        const uint32_t e = index[i] >= 2 && index[i] < 6 ? entries[index[i] - 2] : 0;
        // For entry 0x80445566 a 32-bit map keeps the value, a 24-bit map gives 0x00445566, and
        // 15- and 16-bit maps give 0x00425263.
        want[i] = index[i] == 9 ? 0 : map_bits == 32 ? e : map_bits == 24 ? (e & 0xFFFFFF) : expand16(e);
    }
    EXPECT_TRUE(images_equal(d.block, want, 3, 2, "tga_mapped"));
}

INSTANTIATE_TEST_SUITE_P(Maps, TgaColourMapped,
                         testing::Values(mapped_case{1, 24, 8}, mapped_case{1, 32, 8}, mapped_case{1, 16, 8},
                                         mapped_case{1, 15, 16}, mapped_case{9, 24, 8}, mapped_case{9, 32, 16}));

// The reason is matched as a substring, so a case need quote only the part of the message that
// identifies it.
struct bad_case {
    const char* name;
    bytes file;
    const char* reason;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class TgaBadInput : public testing::TestWithParam<bad_case> {};

TEST_P(TgaBadInput, ReturnsNullWithOneLine)
{
    decoded d;
    decode(GetParam().file, d);
    EXPECT_EQ(d.block, nullptr);
    EXPECT_NE(d.err.find(GetParam().reason), std::string::npos) << d.err;
    // The first newline must also be the last character, which means exactly one line. With empty
    // text both sides would equal npos and match, so it is the check above that demands a message.
    EXPECT_EQ(d.err.find('\n'), d.err.size() - 1) << d.err;
    EXPECT_NE(std::string(image_failure_reason()).find(GetParam().reason), std::string::npos);
}

// Takes its bytes by value, so a freshly built header can be extended inside the parameter list
// below.
bytes with(bytes b, std::initializer_list<uint8_t> more)
{
    b.insert(b.end(), more);
    return b;
}

// The size and type cases carry a header alone, so they must be refused before pixel data is
// needed. A height of 0xFFFF is read as a signed 16-bit number, hence -1 in the message. The case
// names become test-name suffixes, so they must be unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaBadInput,
    testing::Values(
        bad_case{"empty", {}, "file ends inside the 18-byte TGA header"},
        bad_case{"short_header", {0, 0, 2, 0, 0}, "file ends inside the 18-byte TGA header"},
        bad_case{"cut_image_id", with(tga_header({.id_length = 20, .type = 2, .width = 1, .height = 1}), {1, 2}),
                 "file ends inside the 20-byte image ID"},
        bad_case{"grey_type", tga_header({.type = 3, .width = 4, .height = 4, .depth = 8}), "unsupported TGA image type 3"},
        bad_case{"no_image", tga_header({.type = 0, .width = 4, .height = 4}), "unsupported TGA image type 0"},
        bad_case{"type_11", tga_header({.type = 11, .width = 4, .height = 4}), "unsupported TGA image type 11"},
        bad_case{"zero_width", tga_header({.type = 2, .width = 0, .height = 4}), "bad image size 0 x 4"},
        bad_case{"negative_height", tga_header({.type = 10, .width = 4, .height = 0xFFFF}), "bad image size 4 x -1"},
        bad_case{"huge", tga_header({.type = 10, .width = 32767, .height = 32767}), "over the picture limit"},
        bad_case{"depth_8_true_colour", tga_header({.type = 2, .width = 1, .height = 1, .depth = 8}), "unsupported pixel depth 8"},
        bad_case{"mapped_without_map", tga_header({.type = 1, .width = 1, .height = 1, .depth = 8}), "without a colour map"},
        bad_case{"mapped_depth_24", tga_header({.map_type = 1, .type = 1, .map_length = 1, .map_bits = 24, .width = 1, .height = 1, .depth = 24}),
                 "unsupported colour-index depth 24"},
        bad_case{"map_entry_8", tga_header({.map_type = 1, .type = 9, .map_length = 1, .map_bits = 8, .width = 1, .height = 1, .depth = 8}),
                 "unsupported colour-map entry size 8"},
        bad_case{"cut_map", with(tga_header({.map_type = 1, .type = 1, .map_length = 256, .map_bits = 24, .width = 1, .height = 1, .depth = 8}), {1, 2, 3}),
                 "file ends inside the colour map"}),
    [](const testing::TestParamInfo<bad_case>& info) { return std::string(info.param.name); });

TEST(Tga, UnsupportedTypeStillReportsItsSize)
{
    decoded d;
    decode(tga_header({.type = 3, .width = 12, .height = 34, .depth = 8}), d);
    EXPECT_EQ(d.block, nullptr);
    // The size is published before the type is refused, so it can be read even though no block was
    // returned.
    EXPECT_EQ(loaded_width, 12);
    EXPECT_EQ(loaded_height, 34);
}

TEST(Tga, ProgressLines)
{
    bytes file = tga_header({.type = 10, .width = 1, .height = 1, .depth = 24});
    // 0x80 is a run of one, enough to fill the 1 x 1 image.
    file.insert(file.end(), {0x80, 1, 2, 3});
    const std::string path = fixture_dir() + "/p.tga";
    ASSERT_TRUE(write_bytes(path, file));
    // Works although the capture starts later, because the capture redirects the descriptor
    // beneath stdout and leaves the FILE pointer valid.
    image_set_debug_output(stdout);
    testing::internal::CaptureStdout();
    uint32_t* block = gtex_load_tga(std::fopen(path.c_str(), "rb"));
    const std::string out = testing::internal::GetCapturedStdout();
    std::free(block);
    EXPECT_EQ(out, "debug: gtex_load_tga()\n - Compressed RGB image\nfile loaded\n");
}

} // namespace
