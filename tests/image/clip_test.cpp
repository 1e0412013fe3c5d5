/*
 * Writes small clips with known pixels, opens them and checks which frame lands in the image, and
 * how. clip_open sets the clip's size, frame total and frame time in globals and returns an image
 * that the test releases itself; clip_frame then fills any image from the open clip, and
 * clip_close ends it. Patterns computed from frame, x and y let a test tell a wrong frame, a
 * missing flip or a shifted row from the right picture. The last tests work on the bitmap copy
 * alone and on headers that claim huge frames.
 */
#include "image/clip.h"

#include "loaders/input_limits.h"
#include "support/clip_writer.h"
#include "support/image_compare.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exact pattern for the uncompressed clips: every pixel differs from its mirror.
uint32_t raw_pixel(int f, int x, int y)
{
    // Red moves on by 20 per frame and wraps at 256, and the frame number is also mixed into blue,
    // so neighbouring frames differ in two channels.
    return uint32_t((f * 20 + x) & 0xFF) << 16 | uint32_t(y * 7) << 8 | uint32_t((x * 5) ^ f);
}

// Smooth pattern for the lossy codecs; the red level names the frame.
uint32_t smooth_pixel(int f, int x, int y)
{
    // No channel wraps at the size used, 32 x 24 with 30 frames: the largest values are 232, 186
    // and 184. A wrap would put a sharp edge into the picture and spoil the mean red level.
    return uint32_t(f * 8) << 16 | uint32_t(x * 6) << 8 | uint32_t(y * 8);
}

// What clip_frame leaves: the picture the right way up, mirrored left to right.
std::vector<uint32_t> mirrored(int f, int w, int h, uint32_t (*pixel)(int, int, int))
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] = pixel(f, w - 1 - x, y);
    return out;
}

// Which frame of smooth_pixel the image shows, from its mean red level (-1 when unclear).
int frame_shown(const gtex& img, int w, int h)
{
    // Green and blue check the position of the pixels, red gives the frame. The expected green
    // counts from the right because clip_frame mirrors the picture.
    int64_t sum = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = img.pixels[y * w + x];
            sum += (p >> 16) & 0xFF;
            const int dg = std::abs(int((p >> 8) & 0xFF) - (w - 1 - x) * 6);
            const int db = std::abs(int(p & 0xFF) - y * 8);
            worst = std::max(worst, std::max(dg, db));
        }
    // A picture that was not mirrored fails here by far: at width 32 the first pixel should have
    // green near 186 and would have 0.
    if (worst > 24) // lossy codecs, chroma at the picture's edges
        return -1;
    const double red = static_cast<double>(sum) / (w * h);
    // Rounds to the nearest step of 8: a mean of 137 gives frame 17, 1 level off. A mean of 140
    // gives 18 but is 4 levels off, so it counts as unclear.
    const int f = static_cast<int>(red / 8 + 0.5);
    return std::abs(red - f * 8) < 3 ? f : -1;
}

struct ClipTest : testing::Test {
    // The open clip is global state; closing it here also covers a test that an ASSERT ended
    // early.
    void TearDown() override { clip_close(); }
};

TEST_F(ClipTest, OpenGivesABlackImageOfTheFrameSize)
{
    const std::string path = fixture_dir() + "/raw.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 30, 18, 10, 25, 1, raw_pixel));
    gtex img = clip_open(path.c_str());
    EXPECT_EQ(img.width, 30);
    EXPECT_EQ(img.height, 18);
    EXPECT_EQ(img.count, 540);
    for (int i = 0; i < img.count; ++i)
        ASSERT_EQ(img.pixels[i], 0u);
    EXPECT_EQ(clip_width, 30);
    EXPECT_EQ(clip_height, 18);
    EXPECT_EQ(clip_frame_total, 10);
    // 10 frames at 25 per second last 400 ms, so 40 ms each.
    EXPECT_EQ(clip_ms_per_frame, 40);
    gtex_release(img);
}

TEST_F(ClipTest, MillisecondsPerFrameIsTheIntegerQuotient)
{
    const std::string path = fixture_dir() + "/long.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 8, 8, 250, 25, 1, raw_pixel)); // 10 000 ms
    gtex img = clip_open(path.c_str());
    EXPECT_EQ(clip_frame_total, 250);
    EXPECT_EQ(clip_ms_per_frame, 40);
    // The same path is written again next, so the clip is closed first. The image belongs to the
    // test and stays valid until its own release.
    clip_close();
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 8, 8, 30, 30000, 1001, raw_pixel)); // 29.97 fps
    gtex img2 = clip_open(path.c_str());
    // The quotient is 33; the rest of 11 ms is dropped.
    EXPECT_EQ(clip_ms_per_frame, 1001 / 30); // 1001 ms for 30 frames
    gtex_release(img);
    gtex_release(img2);
}

// Width 30: rows of 90 bytes, not a multiple of 4; the bitmap has no padding.
TEST_F(ClipTest, UncompressedFramesExactInAnyOrder)
{
    const int w = 30, h = 18, n = 10;
    const std::string path = fixture_dir() + "/raw.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, w, h, n, 25, 1, raw_pixel));
    gtex img = clip_open(path.c_str());
    std::vector<int> order;
    for (int f = 0; f < n; ++f)
        order.push_back(f);
    // Starts with the frame just shown, then goes back, repeats a frame, and jumps both ways.
    for (int f : {9, 3, 3, 0, 7, 8, 2, 9})
        order.push_back(f);
    for (int f : order) {
        ASSERT_TRUE(clip_frame(img, f)) << f;
        ASSERT_TRUE(images_equal(img.pixels, mirrored(f, w, h, raw_pixel).data(), w, h, "clip_raw_" + std::to_string(f)));
    }
    gtex_release(img);
}

struct lossy_case {
    const char* name;
    clip_codec codec;
    // Distance between key frames as given to the writer. At 100, more than the 30 frames of the
    // clip, going back means decoding from far before the wanted frame.
    int gop;
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would show
// the raw bytes of the struct.
void PrintTo(const lossy_case& c, std::ostream* os) { *os << c.name; }

class ClipCodecs : public testing::TestWithParam<lossy_case> {
    void TearDown() override { clip_close(); }
};

// Forward one at a time, then back, repeated, and in jumps: each request
// shows exactly the wanted frame, also across predicted frames.
TEST_P(ClipCodecs, RandomAccessShowsTheWantedFrame)
{
    const int w = 32, h = 24, n = 30;
    const std::string path = fixture_dir() + "/clip.avi";
    ASSERT_TRUE(write_clip(path, GetParam().codec, w, h, n, 25, 1, smooth_pixel, GetParam().gop));
    gtex img = clip_open(path.c_str());
    ASSERT_EQ(clip_frame_total, n);
    std::vector<int> order;
    for (int f = 0; f < n; ++f)
        order.push_back(f);
    // Backwards in steps of 4: 29, 25, down to 1.
    for (int f = n - 1; f >= 0; f -= 4)
        order.push_back(f);
    for (int f : {3, 4, 4, 17, 11, 12, 29, 0, 26, 27, 28, 1})
        order.push_back(f);
    for (int f : order) {
        ASSERT_TRUE(clip_frame(img, f)) << f;
        ASSERT_EQ(frame_shown(img, w, h), f);
    }
    gtex_release(img);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ClipCodecs,
                         testing::Values(lossy_case{"mjpeg", CLIP_MJPEG, 1}, lossy_case{"mpeg4_gop5", CLIP_MPEG4, 5},
                                         lossy_case{"mpeg4_gop100", CLIP_MPEG4, 100},
                                         lossy_case{"mpeg4_bframes", CLIP_MPEG4_B, 10}),
                         [](const testing::TestParamInfo<lossy_case>& info) { return std::string(info.param.name); });

TEST_F(ClipTest, FailedOpenShowsBothMessagesAndFramesLeaveTheImage)
{
    testing::internal::CaptureStderr();
    gtex img = clip_open("no/such/clip2x.avi");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to open avi stream\nError: Failed to open AVI frame\n");
    EXPECT_EQ(img.count, 0);
    EXPECT_EQ(clip_frame_total, 0);
    // Even after a failed open the frame time is at least 1, so code that divides by it stays
    // defined.
    EXPECT_GE(clip_ms_per_frame, 1);
    gtex dst = gtex_create(16, 8, 0x123456);
    EXPECT_FALSE(clip_frame(dst, 0));
    EXPECT_FALSE(clip_frame(img, 0));
    for (int i = 0; i < dst.count; ++i)
        ASSERT_EQ(dst.pixels[i], 0x123456u);
    clip_close();
    // Closing with no clip open must do no harm, also when repeated; TearDown closes once more.
    clip_close();
    gtex_release(img);
    gtex_release(dst);
}

TEST_F(ClipTest, FileThatIsNoVideoFailsLikeAMissingOne)
{
    const std::string path = fixture_dir() + "/text.avi";
    // 300 equal bytes have no container header, so the file exists but must give the same two
    // messages as a missing one.
    ASSERT_TRUE(write_bytes(path, bytes(300, 'x')));
    testing::internal::CaptureStderr();
    gtex img = clip_open(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to open avi stream\nError: Failed to open AVI frame\n");
    EXPECT_EQ(img.count, 0);
    EXPECT_FALSE(clip_frame(img, 0));
    gtex_release(img);
}

TEST_F(ClipTest, FrameOutOfRangeLeavesTheImage)
{
    const std::string path = fixture_dir() + "/raw.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 8, 6, 4, 25, 1, raw_pixel));
    gtex img = clip_open(path.c_str());
    gtex_fill(img, 0xABCDEF);
    // Valid frames are 0 to 3. The last value is the smallest int, written as a difference because
    // 2147483648 does not fit an int.
    for (int f : {-1, 4, 1000, -2147483647 - 1}) {
        EXPECT_FALSE(clip_frame(img, f)) << f;
        for (int i = 0; i < img.count; ++i)
            ASSERT_EQ(img.pixels[i], 0xABCDEFu) << f;
    }
    gtex_release(img);
}

// A smaller destination takes only its own pixel count; a larger one only
// the frame's, at its end.
TEST_F(ClipTest, DestinationSizeBoundsTheCopy)
{
    const std::string path = fixture_dir() + "/raw.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 8, 6, 2, 25, 1, raw_pixel));
    gtex img = clip_open(path.c_str());
    ASSERT_TRUE(clip_frame(img, 1));
    gtex small = gtex_create(4, 2, 0x77);
    ASSERT_TRUE(clip_frame(small, 1));
    // The small image has 8 pixels and the frame 48, so small pixel 0 is frame pixel 40: the copy
    // is lined up at the ends.
    for (int i = 0; i < small.count; ++i)
        EXPECT_EQ(small.pixels[i], img.pixels[img.count - small.count + i]) << i;
    gtex large = gtex_create(10, 6, 0x77);
    ASSERT_TRUE(clip_frame(large, 1));
    // Of the 60 pixels the first 12 keep the fill, and pixel 12 holds the frame's pixel 0.
    for (int i = 0; i < large.count; ++i)
        EXPECT_EQ(large.pixels[i], i < large.count - img.count ? 0x77u : img.pixels[i - (large.count - img.count)]) << i;
    gtex_release(img);
    gtex_release(small);
    gtex_release(large);
}

TEST_F(ClipTest, CutFileNeverCrashes)
{
    const int w = 16, h = 8, n = 12;
    const std::string dir = fixture_dir();
    const std::string full = dir + "/full.avi", cut = dir + "/cut.avi";
    ASSERT_TRUE(write_clip(full, CLIP_RAW_BGR24, w, h, n, 25, 1, raw_pixel));
    const bytes data = read_bytes(full);
    // Cuts in the middle of the frames, near the very end, and close to the start of the file; one
    // frame alone takes 384 bytes.
    for (size_t keep : {data.size() / 2, data.size() - 20, size_t{600}, size_t{100}}) {
        ASSERT_TRUE(write_bytes(cut, bytes(data.begin(), data.begin() + static_cast<ptrdiff_t>(keep))));
        // Whether a cut file opens is left open here, so its messages are captured and dropped.
        testing::internal::CaptureStderr();
        gtex img = clip_open(cut.c_str());
        testing::internal::GetCapturedStderr();
        for (int f : {0, 5, 11, 3, 0}) {
            if (clip_frame(img, f)) { // a frame it gives is one of the clip's, not garbage
                bool known = false;
                // The wanted frame or an earlier one is accepted, a later one is not. The vectors
                // also compare their lengths, so the image must have the full frame size.
                for (int k = 0; k <= f && !known; ++k)
                    known = mirrored(k, w, h, raw_pixel) == std::vector<uint32_t>(img.pixels, img.pixels + img.count);
                EXPECT_TRUE(known) << keep << " " << f;
            }
        }
        clip_close();
        gtex_release(img);
    }
}

// The bitmap step on its own: the fast form equals the scalar reference bit
// for bit, and the reference equals the rule, for sizes around the 8-pixel steps.
TEST(ClipBitmap, FastFormEqualsTheReference)
{
    // A fixed seed repeats the same sequence of sizes and bytes, so the case number in a failure
    // can be found again.
    std::srand(7);
    for (int c = 0; c < 200; ++c) {
        const int w = 1 + std::rand() % 37, h = 1 + std::rand() % 5, colours = std::rand() % 3;
        // A 40-byte header, 4 bytes per palette colour, then 3 bytes per pixel with no padding at
        // the row ends.
        std::vector<uint8_t> dib(40 + colours * 4 + w * h * 3);
        BITMAPINFOHEADER hd{40, w, h, 1, 24, 0, uint32_t(w * h * 3), 0, 0, uint32_t(colours), 0};
        std::memcpy(dib.data(), &hd, sizeof hd);
        for (size_t i = 40; i < dib.size(); ++i)
            dib[i] = static_cast<uint8_t>(std::rand());
        // Up to 5 pixels fewer or more than the bitmap holds, but at least 1, so both a short and
        // a long destination occur.
        const int count = std::max(1, w * h + std::rand() % 11 - 5);
        gtex fast = gtex_create(count, 1, 0xDEADBEEF), ref = gtex_create(count, 1, 0xDEADBEEF);
        ASSERT_TRUE(clip_copy_bitmap(fast, dib.data()));
        ASSERT_TRUE(clip_copy_bitmap_scalar(ref, dib.data()));
        ASSERT_TRUE(images_equal(fast.pixels, ref.pixels, count, 1, "clip_bitmap_" + std::to_string(c)));
        // The pixels begin after the palette even though 24-bit pixels do not use it: with 2
        // colours at byte 48.
        const uint8_t* px = dib.data() + 40 + colours * 4;
        // Source pixel k goes to the k-th place from the end, and its bytes come as blue, green,
        // red. Reversing the whole order turns a bottom-up bitmap upright and mirrors it in one
        // step.
        for (int k = 0; k < std::min(count, w * h); ++k)
            ASSERT_EQ(ref.pixels[count - 1 - k], uint32_t(px[k * 3 + 2]) << 16 | uint32_t(px[k * 3 + 1]) << 8 | px[k * 3]);
        // A destination longer than the bitmap keeps its first pixels; the loop does not run when
        // it is shorter.
        for (int i = 0; i < count - w * h; ++i)
            ASSERT_EQ(ref.pixels[i], 0xDEADBEEFu);
        gtex_release(fast);
        gtex_release(ref);
    }
    // Only the depth of 32 bits makes this header unfit; the copy must refuse it and leave the
    // pixel at 5.
    BITMAPINFOHEADER hd32{40, 1, 1, 1, 32, 0, 4, 0, 0, 0, 0};
    uint8_t dib32[44] = {};
    std::memcpy(dib32, &hd32, sizeof hd32);
    gtex g = gtex_create(1, 1, 5);
    EXPECT_FALSE(clip_copy_bitmap(g, dib32));
    EXPECT_EQ(g.pixels[0], 5u);
    gtex_release(g);
}

// The clip with the bitmap header of its video stream (the "strf" chunk)
// stating another frame size, and optionally a codec no decoder knows, so
// that nothing but the header names the size.
bytes with_frame_size(bytes avi, int32_t w, int32_t h, bool unknown_codec)
{
    const std::string text(avi.begin(), avi.end());
    const size_t strf = text.find("strf");
    // The furthest byte patched is strf + 27, the last of biCompression, so 28 bytes from the tag
    // on must exist.
    if (strf == std::string::npos || strf + 28 > avi.size()) {
        ADD_FAILURE() << "no strf chunk";
        return avi;
    }
    // AVI numbers are little-endian; writing byte by byte needs no alignment and does not depend
    // on the machine's byte order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            avi[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(strf + 12, static_cast<uint32_t>(w)); // after the tag, the size and biSize
    put32(strf + 16, static_cast<uint32_t>(h));
    if (unknown_codec)
        put32(strf + 24, 0x5A5A5A5Au); // biCompression "ZZZZ"
    return avi;
}

// Headers claiming frames of any size: up to the clip frame limit the clip
// opens at that size; past it (even past 32 bits of pixels) it fails as a
// missing file does, with the limit named, before anything is allocated.
struct clip_size_case {
    const char* name;
    int32_t width, height;
    bool unknown_codec;
    bool opens;
};

void PrintTo(const clip_size_case& c, std::ostream* os) { *os << c.name; }

// Takes the fixture's TearDown from ClipTest and only the parameter from the interface;
// TestWithParam would bring in testing::Test a second time.
class ClipFrameLimit : public ClipTest, public testing::WithParamInterface<clip_size_case> {};

TEST_P(ClipFrameLimit, OpensUpToTheLimitOnly)
{
    const clip_size_case& c = GetParam();
    const std::string dir = fixture_dir();
    const std::string raw = dir + "/raw.avi", path = dir + "/claims.avi";
    ASSERT_TRUE(write_clip(raw, CLIP_RAW_BGR24, 16, 16, 3, 25, 1, raw_pixel));
    // Only the header changes; the file still holds three frames of 16 x 16. That is enough
    // because the test opens the clip and requests no frame.
    ASSERT_TRUE(write_bytes(path, with_frame_size(read_bytes(raw), c.width, c.height, c.unknown_codec)));
    testing::internal::CaptureStderr();
    gtex img = clip_open(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.opens) {
        EXPECT_EQ(clip_width, c.width);
        EXPECT_EQ(clip_height, c.height);
        // The product is computed only for sizes that open, where it fits an int; 50000 * 50000
        // would not.
        EXPECT_EQ(img.count, c.width * c.height);
        EXPECT_NE(clip_decoder, nullptr) << avi_last_error();
    } else {
        EXPECT_EQ(err, "Error: Failed to open avi stream\nError: Failed to open AVI frame\n");
        EXPECT_EQ(img.count, 0);
        EXPECT_EQ(clip_width, 0);
        EXPECT_EQ(clip_decoder, nullptr);
        EXPECT_EQ(std::string(avi_last_error()),
                  "frame of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                      " pixels is over the clip frame limit of 8847360 pixels");
    }
    gtex_release(img);
}

// 4096 * 2160 is exactly the limit of 8847360, and one more column adds 2160 pixels.
INSTANTIATE_TEST_SUITE_P(Headers, ClipFrameLimit,
                         testing::Values(clip_size_case{"at_the_limit", 4096, 2160, false, true},
                                         clip_size_case{"one_column_over", 4097, 2160, false, false},
                                         clip_size_case{"16000_square", 16000, 16000, false, false},
                                         clip_size_case{"beyond_32_bits", 50000, 50000, true, false}),
                         [](const testing::TestParamInfo<clip_size_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
