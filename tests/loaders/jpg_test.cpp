#include "loaders/jpg.h"

#include "loaders/image_result.h"
#include "loaders/input_limits.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 40, H = 24;

// Smooth colours (JPEG keeps them well) that differ between top and bottom.
std::vector<uint32_t> gradient()
{
    std::vector<uint32_t> p(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p[static_cast<size_t>(y) * W + x] = uint32_t(x * 6) << 16 | uint32_t(y * 10) << 8 | uint32_t(200 - x * 2);
    return p;
}

uint32_t* decode_file(const std::string& path, std::string* err = nullptr)
{
    image_set_debug_output(nullptr);
    testing::internal::CaptureStderr();
    uint32_t* block = gtex_load_jpg(std::fopen(path.c_str(), "rb"));
    const std::string e = testing::internal::GetCapturedStderr();
    if (err)
        *err = e;
    return block;
}

int channel_error(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int s = 0; s < 24; s += 8) {
        const int d = std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

TEST(Jpg, DecodesRowByRowWithinTolerance)
{
    const std::vector<uint32_t> src = gradient();
    const std::string path = fixture_dir() + "/g.jpg";
    ASSERT_TRUE(write_jpg(path, src.data(), W, H, 95));
    uint32_t* block = decode_file(path);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(loaded_width, W);
    EXPECT_EQ(loaded_height, H);
    int worst = 0;
    for (int i = 0; i < W * H; ++i) {
        EXPECT_EQ(block[i] >> 24, 0u) << i;
        const int e = channel_error(block[i], src[static_cast<size_t>(i)]);
        worst = e > worst ? e : worst;
    }
    EXPECT_LE(worst, 12);
    std::free(block);
}

TEST(Jpg, GreyImageGivesEqualChannels)
{
    std::vector<uint32_t> src(W * H);
    for (int i = 0; i < W * H; ++i)
        src[static_cast<size_t>(i)] = uint32_t((i % W) * 6) << 8;
    const std::string path = fixture_dir() + "/grey.jpg";
    ASSERT_TRUE(write_jpg(path, src.data(), W, H, 95, true));
    uint32_t* block = decode_file(path);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < W * H; ++i) {
        const uint32_t v = block[i] & 0xFF;
        ASSERT_EQ(block[i], v * 0x010101u) << i;
        EXPECT_LE(std::abs(int(v) - (i % W) * 6), 8) << i;
    }
    std::free(block);
}

TEST(Jpg, ProgressLines)
{
    const std::vector<uint32_t> src = gradient();
    const std::string path = fixture_dir() + "/p.jpg";
    ASSERT_TRUE(write_jpg(path, src.data(), W, H, 90));
    image_set_debug_output(stdout);
    testing::internal::CaptureStdout();
    uint32_t* block = gtex_load_jpg(std::fopen(path.c_str(), "rb"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "debug: gtex_load_jpg()\nimage loaded\n");
    std::free(block);
}

struct bad_jpg {
    const char* name;
    std::function<bytes(const bytes&)> make;
    const char* reason;
};

void PrintTo(const bad_jpg& c, std::ostream* os) { *os << c.name; }

class JpgBadInput : public testing::TestWithParam<bad_jpg> {};

// Every failure returns null with one line, and the decoder works again afterwards.
TEST_P(JpgBadInput, ReturnsNullAndRecovers)
{
    const std::vector<uint32_t> src = gradient();
    const std::string dir = fixture_dir();
    const std::string good = dir + "/good.jpg", bad = dir + "/bad.jpg";
    ASSERT_TRUE(write_jpg(good, src.data(), W, H, 90));
    ASSERT_TRUE(write_bytes(bad, GetParam().make(read_bytes(good))));
    std::string err;
    EXPECT_EQ(decode_file(bad, &err), nullptr);
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
    EXPECT_EQ(err.rfind("stream: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;

    uint32_t* block = decode_file(good);
    EXPECT_NE(block, nullptr);
    std::free(block);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpgBadInput,
    testing::Values(
        bad_jpg{"empty", [](const bytes&) { return bytes{}; }, "bad JPG data"},
        bad_jpg{"not_jpg", [](const bytes&) { return bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }, "bad JPG data"},
        bad_jpg{"cut_in_header", [](const bytes& g) { return bytes(g.begin(), g.begin() + 40); }, ""},
        bad_jpg{"no_image", [](const bytes&) { return bytes{0xFF, 0xD8, 0xFF, 0xD9}; }, "bad JPG data"},
        bad_jpg{"unsupported_process",
                [](const bytes& g) {
                    bytes b = g; // baseline frame marker turned into a lossless one
                    for (size_t i = 2; i + 1 < b.size(); ++i)
                        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                            b[i + 1] = 0xC3;
                            break;
                        }
                    return b;
                },
                "bad JPG data"},
        bad_jpg{"huge", [](const bytes& g) { return jpg_with_frame_size(g, 65000, 65000); },
                "image of 65000 x 65000 pixels is over the picture limit of 16777216 pixels"},
        bad_jpg{"huge_claim", [](const bytes& g) { return jpg_with_frame_size(g, 8192, 8192); },
                "image of 8192 x 8192 pixels is over the picture limit of 16777216 pixels"}),
    [](const testing::TestParamInfo<bad_jpg>& info) { return std::string(info.param.name); });

// A file that ends early or lacks its end marker decodes as libjpeg leaves
// it: what was read is kept, the rows never reached are filled (mid-grey, all
// coefficients zero), and one warning line names the file.
struct damaged_jpg {
    const char* name;
    std::function<bytes(const bytes&)> make;
    int kept_rows;   // rows equal to the whole file's decode
    bool grey_last;  // the bottom right 4 x 4 pixels are the fill
};

void PrintTo(const damaged_jpg& c, std::ostream* os) { *os << c.name; }

// Offset just past the first scan header (FF DA, length, components).
size_t first_scan_data(const bytes& b)
{
    for (size_t i = 2; i + 3 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            return i + 2 + (size_t{b[i + 2]} << 8 | b[i + 3]);
    return b.size();
}

class JpgDamaged : public testing::TestWithParam<damaged_jpg> {};

TEST_P(JpgDamaged, DecodesWithOneWarning)
{
    const std::vector<uint32_t> src = gradient();
    const std::string dir = fixture_dir();
    const std::string good = dir + "/good.jpg", bad = dir + "/damaged.jpg";
    ASSERT_TRUE(write_jpg(good, src.data(), W, H, 90));
    ASSERT_TRUE(write_bytes(bad, GetParam().make(read_bytes(good))));
    uint32_t* whole = decode_file(good);
    ASSERT_NE(whole, nullptr);
    std::string err;
    uint32_t* block = decode_file(bad, &err);
    ASSERT_NE(block, nullptr) << err;
    EXPECT_EQ(err, "stream: warning: Premature end of JPEG file\n");
    EXPECT_EQ(loaded_width, W);
    EXPECT_EQ(loaded_height, H);
    for (int i = 0; i < GetParam().kept_rows * W; ++i)
        ASSERT_EQ(block[i], whole[i]) << i;
    if (GetParam().grey_last) {
        for (int y = H - 4; y < H; ++y)
            for (int x = W - 4; x < W; ++x)
                ASSERT_EQ(block[y * W + x], 0x808080u) << x << ", " << y;
    }
    std::free(block);
    std::free(whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpgDamaged,
    testing::Values(
        damaged_jpg{"no_end_marker", [](const bytes& g) { return bytes(g.begin(), g.end() - 2); }, H, false},
        damaged_jpg{"cut_in_scan",
                    [](const bytes& g) {
                        const size_t data = first_scan_data(g);
                        return bytes(g.begin(), g.begin() + static_cast<long>(data + (g.size() - data) * 3 / 5));
                    },
                    8, true},
        damaged_jpg{"cut_after_scan_header",
                    [](const bytes& g) { return bytes(g.begin(), g.begin() + static_cast<long>(first_scan_data(g))); },
                    0, true}),
    [](const testing::TestParamInfo<damaged_jpg>& info) { return std::string(info.param.name); });

// A small progressive file (the library's ten-scan script) whose last scan
// is repeated until the file holds `scans` scans.
bytes progressive_with_scans(int scans, bool full_chroma = false)
{
    const std::vector<uint32_t> src = gradient();
    const std::string path = fixture_dir() + "/prog.jpg";
    jpg_options o;
    o.progressive = true;
    o.full_chroma = full_chroma;
    if (!write_jpg(path, src.data(), W, H, o))
        return {};
    bytes b = read_bytes(path);
    size_t last = 0;
    int count = 0;
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            last = i, ++count;
    const bytes scan(b.begin() + static_cast<long>(last), b.end() - 2); // up to the end marker
    for (; count < scans; ++count)
        b.insert(b.end() - 2, scan.begin(), scan.end());
    return b;
}

// The limits' boundaries: a file exactly at a limit loads, one past it fails
// with a line naming the limit (the picture limit's own boundary is in the
// registry's suite, for every decoder).
struct jpg_limit_case {
    const char* name;
    std::function<bytes()> make;
    const char* failure; // null: loads
};

void PrintTo(const jpg_limit_case& c, std::ostream* os) { *os << c.name; }

class JpgLimits : public testing::TestWithParam<jpg_limit_case> {};

TEST_P(JpgLimits, AtTheLimitLoadsPastItFails)
{
    const std::string path = fixture_dir() + "/limit.jpg";
    ASSERT_TRUE(write_bytes(path, GetParam().make()));
    std::string err;
    uint32_t* block = decode_file(path, &err);
    if (GetParam().failure == nullptr) {
        EXPECT_NE(block, nullptr) << err;
    } else {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(err, std::string("stream: ") + GetParam().failure + "\n");
    }
    std::free(block);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpgLimits,
    testing::Values(
        // 4096 x 4096, progressive, colour at every pixel: the library holds
        // three full-size coefficient planes (96 MiB) under its memory limit.
        jpg_limit_case{"progressive_at_the_picture_limit",
                       [] { return jpg_with_frame_size(progressive_with_scans(10, true), 4096, 4096); }, nullptr},
        jpg_limit_case{"scans_at_the_limit", [] { return progressive_with_scans(LIMIT_JPEG_SCANS); }, nullptr},
        jpg_limit_case{"one_scan_over", [] { return progressive_with_scans(LIMIT_JPEG_SCANS + 1); },
                       "more than the limit of 500 scans"}),
    [](const testing::TestParamInfo<jpg_limit_case>& info) { return std::string(info.param.name); });

// libjpeg's working memory is capped before it allocates: the progressive
// picture at the picture limit above needs 96 MiB of it, so under a lower
// cap set through the library's own JPEGMEM variable it fails with the cap
// named, where the library alone would ask for a temporary file.
TEST(Jpg, MemoryLimitIsNamedWhenAPictureNeedsMore)
{
    const std::string path = fixture_dir() + "/big.jpg";
    ASSERT_TRUE(write_bytes(path, jpg_with_frame_size(progressive_with_scans(10, true), 4096, 4096)));
    setenv("JPEGMEM", "64M", 1);
    std::string err;
    uint32_t* block = decode_file(path, &err);
    unsetenv("JPEGMEM");
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(err, "stream: needs more than the JPG memory limit of 64000000 bytes\n");
    std::free(block);
}

} // namespace
