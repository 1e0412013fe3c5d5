#include "loaders/jpg.h"

#include "loaders/image_result.h"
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
        bad_jpg{"cut_in_scan", [](const bytes& g) { return bytes(g.begin(), g.begin() + g.size() * 3 / 4); },
                "file ends inside the JPG data"},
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
        bad_jpg{"huge",
                [](const bytes& g) {
                    // Frame header size set to 65000 x 65000.
                    bytes b = g;
                    for (size_t i = 2; i + 8 < b.size(); ++i)
                        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                            b[i + 5] = 0xFD, b[i + 6] = 0xE8, b[i + 7] = 0xFD, b[i + 8] = 0xE8;
                            break;
                        }
                    return b;
                },
                "too large"}),
    [](const testing::TestParamInfo<bad_jpg>& info) { return std::string(info.param.name); });

} // namespace
