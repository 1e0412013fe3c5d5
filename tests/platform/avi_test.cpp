/*
 * Checks the AVI layer against small clips that write_clip generates on the spot. The tests open a
 * stream from the file, mostly open a frame decoder on that stream, and close each with its own
 * call. Raw clips are compared byte for byte with the formula that painted them, while the MPEG-4
 * clips are checked through seek counts or against their own first decode.
 */
#include "platform/avi.h"

#include "support/clip_writer.h"
#include "support/image_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Packs red, green and blue from bit 16 down, so frame 2 at x 1, y 1 gives 81, 9, 14, or 0x51090E.
// The frame number moves red by 40, which tells frames apart. Red above 255 spills past bit 23, so
// readers must mask each byte.
uint32_t pattern(int f, int x, int y) { return uint32_t(f * 40 + x) << 16 | uint32_t(y * 9) << 8 | uint32_t(x * 11 + 3); }

struct AviTest : testing::Test {
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }
};

TEST_F(AviTest, StreamInformation)
{
    const std::string path = fixture_dir() + "/c.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 6, 4, 250, 25, 1, pattern));
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    AVISTREAMINFOA info;
    // Four bytes cannot hold the structure, so the call must refuse the size it is told.
    EXPECT_EQ(AVIStreamInfoA(s, &info, 4), AVIERR_BADPARAM);
    ASSERT_EQ(AVIStreamInfoA(s, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.fccType, streamtypeVIDEO);
    // Only the quotient is fixed: 25/1 and 25000/1000 are the same frame rate.
    EXPECT_EQ(info.dwRate / info.dwScale, 25u);
    EXPECT_EQ(info.dwLength, 250u);
    EXPECT_EQ(info.rcFrame.right - info.rcFrame.left, 6);
    EXPECT_EQ(info.rcFrame.bottom - info.rcFrame.top, 4);
    EXPECT_EQ(AVIStreamLength(s), 250);
    // Times are in milliseconds: 250 frames at 25 a second last 10 s, and frame 3 starts at 3 *
    // 1000 / 25 = 120.
    EXPECT_EQ(AVIStreamSampleToTime(s, 250), 10000);
    EXPECT_EQ(AVIStreamSampleToTime(s, 3), 120);
    AVIStreamRelease(s);
}

// Header of 40 bytes, no colour table, rows of width x 3 bytes B, G, R,
// the picture's bottom row first.
TEST_F(AviTest, FramesArePackedBottomUpBitmaps)
{
    const int w = 5, h = 3; // 15-byte rows: no padding to 4
    const std::string path = fixture_dir() + "/c.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, w, h, 3, 25, 1, pattern));
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    PGETFRAME g = AVIStreamGetFrameOpen(s, nullptr);
    ASSERT_NE(g, nullptr);
    // Starting with the last frame forces a step back to 0, so a decoder that ignored the index
    // and returned the next picture would fail.
    for (int f : {2, 0, 1}) {
        const uint8_t* dib = static_cast<const uint8_t*>(AVIStreamGetFrame(g, f));
        ASSERT_NE(dib, nullptr);
        // Copying the header out avoids reading a struct through a byte pointer of unknown
        // alignment.
        BITMAPINFOHEADER hd;
        std::memcpy(&hd, dib, sizeof hd);
        EXPECT_EQ(hd.biSize, 40u);
        EXPECT_EQ(hd.biWidth, w);
        EXPECT_EQ(hd.biHeight, h);
        EXPECT_EQ(hd.biBitCount, 24);
        EXPECT_EQ(hd.biCompression, 0u);
        EXPECT_EQ(hd.biClrUsed, 0u);
        EXPECT_EQ(hd.biSizeImage, uint32_t(w * h * 3));
        const uint8_t* px = dib + 40;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                // Memory row 0 is the picture's bottom row: with h = 3 it is compared with y = 2.
                const uint32_t p = pattern(f, x, h - 1 - row);
                // Row 1, x 2 lies at (5 + 2) * 3 = 21; rows padded to 16 bytes would put it at 22.
                const uint8_t* b = px + (row * w + x) * 3;
                ASSERT_EQ(b[0], p & 0xFF) << f << " " << row << " " << x;
                ASSERT_EQ(b[1], (p >> 8) & 0xFF);
                ASSERT_EQ(b[2], (p >> 16) & 0xFF);
            }
    }
    // The clip has frames 0 to 2, so these are the nearest indexes outside it on either side.
    EXPECT_EQ(AVIStreamGetFrame(g, 3), nullptr);
    EXPECT_EQ(AVIStreamGetFrame(g, -1), nullptr);
    // The decoder keeps the file open after the caller's release.
    AVIStreamRelease(s);
    EXPECT_NE(AVIStreamGetFrame(g, 1), nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(g), AVIERR_OK);
}

TEST_F(AviTest, ForwardOrderDecodesWithoutSeeking)
{
    const std::string path = fixture_dir() + "/p.avi";
    ASSERT_TRUE(write_clip(path, CLIP_MPEG4, 16, 16, 40, 25, 1, pattern, 10)); // keyframes 0, 10, 20, 30
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    PGETFRAME g = AVIStreamGetFrameOpen(s, nullptr);
    ASSERT_NE(g, nullptr);
    // With kept bitmaps, the step back to frame 5 below could be answered without a seek and the
    // counts would not hold.
    avi_keep_frames(g, 0); // every frame from the decoder
    for (int f = 0; f < 40; ++f)
        ASSERT_NE(AVIStreamGetFrame(g, f), nullptr) << f;
    EXPECT_EQ(avi_seek_count(g), 0);
    AVIStreamGetFrame(g, 5); // back: one seek
    EXPECT_EQ(avi_seek_count(g), 1);
    AVIStreamGetFrame(g, 7); // a little ahead, no keyframe between: none
    EXPECT_EQ(avi_seek_count(g), 1);
    AVIStreamGetFrame(g, 35); // past keyframes: one
    EXPECT_EQ(avi_seek_count(g), 2);
    AVIStreamGetFrame(g, 35); // the same frame again: nothing
    EXPECT_EQ(avi_seek_count(g), 2);
    AVIStreamGetFrameClose(g);
    AVIStreamRelease(s);
}

// A clip played again comes from the bitmaps kept the first time: the same
// bytes, and no seek back to its start. Past the budget, frames are decoded.
TEST_F(AviTest, AClipPlayedAgainIsNotDecodedAgain)
{
    const std::string path = fixture_dir() + "/k.avi";
    ASSERT_TRUE(write_clip(path, CLIP_MPEG4, 16, 16, 30, 25, 1, pattern, 10));
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    PGETFRAME g = AVIStreamGetFrameOpen(s, nullptr);
    ASSERT_NE(g, nullptr);
    // One kept frame costs its header and pixels: 40 + 768 = 808 bytes.
    const size_t bitmap = sizeof(BITMAPINFOHEADER) + 16 * 16 * 3;
    avi_keep_frames(g, 20 * bitmap); // frames 0..19 fit
    std::vector<std::vector<uint8_t>> first;
    for (int f = 0; f < 30; ++f) {
        const auto* dib = static_cast<const uint8_t*>(AVIStreamGetFrame(g, f));
        ASSERT_NE(dib, nullptr) << f;
        // The bytes are copied, so the reference does not depend on how long the returned pointer
        // stays valid.
        first.emplace_back(dib, dib + bitmap);
    }
    for (int f = 0; f < 20; ++f) {
        const auto* dib = static_cast<const uint8_t*>(AVIStreamGetFrame(g, f));
        ASSERT_EQ(std::vector<uint8_t>(dib, dib + bitmap), first[static_cast<size_t>(f)]) << f;
    }
    // Decoding frame 0 again after frame 29 would have needed a seek, so zero shows the replay
    // came from memory.
    EXPECT_EQ(avi_seek_count(g), 0);
    // The decoder last stood at frame 29, so reaching 25 means going back once.
    const auto* dib = static_cast<const uint8_t*>(AVIStreamGetFrame(g, 25)); // not kept: decoded again
    ASSERT_EQ(std::vector<uint8_t>(dib, dib + bitmap), first[25]);
    EXPECT_EQ(avi_seek_count(g), 1);
    AVIStreamGetFrameClose(g);
    AVIStreamRelease(s);
}

TEST_F(AviTest, WantedFormatMustBeTheOneOffered)
{
    const std::string path = fixture_dir() + "/c.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 4, 4, 1, 25, 1, pattern));
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    // In field order: header size 40, 4 by 4 pixels, 1 plane, 24 bits, no compression, and 4 * 4 *
    // 3 = 48 image bytes.
    BITMAPINFOHEADER want{40, 4, 4, 1, 24, 0, 48, 0, 0, 0, 0};
    PGETFRAME g = AVIStreamGetFrameOpen(s, &want);
    EXPECT_NE(g, nullptr);
    AVIStreamGetFrameClose(g);
    // Only the depth changes, so the refusal can be put down to it.
    want.biBitCount = 32;
    EXPECT_EQ(AVIStreamGetFrameOpen(s, &want), nullptr);
    AVIStreamRelease(s);
}

TEST_F(AviTest, FailuresAndNullHandles)
{
    // A non-null start value makes the null check below prove that a failed open clears the
    // handle.
    PAVISTREAM s = reinterpret_cast<PAVISTREAM>(1);
    EXPECT_EQ(AVIStreamOpenFromFileA(&s, "no/such.avi", streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(s, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(std::string(avi_last_error()).rfind("cannot open: ", 0), 0u) << avi_last_error();

    const std::string path = fixture_dir() + "/c.avi";
    ASSERT_TRUE(write_clip(path, CLIP_RAW_BGR24, 4, 4, 1, 25, 1, pattern));
    // Stream indexes count from 0, so 1 asks for a second video stream in a clip that has one.
    EXPECT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), streamtypeVIDEO, 1, OF_READ, nullptr), AVIERR_NODATA);
    EXPECT_EQ(AVIStreamOpenFromFileA(&s, path.c_str(), avi_fourcc('a', 'u', 'd', 's'), 0, OF_READ, nullptr),
              AVIERR_BADPARAM);

    AVISTREAMINFOA info;
    // Each call reports a null handle in its own return type: an error code, a zero or a null
    // pointer.
    EXPECT_EQ(AVIStreamInfoA(nullptr, &info, sizeof info), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamLength(nullptr), 0);
    EXPECT_EQ(AVIStreamSampleToTime(nullptr, 10), 0);
    EXPECT_EQ(AVIStreamGetFrameOpen(nullptr, nullptr), nullptr);
    EXPECT_EQ(AVIStreamGetFrame(nullptr, 0), nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(nullptr), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamRelease(nullptr), 0);
}

} // namespace
