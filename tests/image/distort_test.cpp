/*
 * Checks gtex_distort against literal_distort, a plain per-pixel form of the same displacement
 * that reads the same wave tables. A call draws with phases already moved, wave_phase_a up by 2
 * and wave_phase_b down by 1, so an expected image has to be built from the moved values. The
 * phases are globals that carry over between calls and tests, so a test whose result depends on
 * them sets them first.
 */
#include "image/distort.h"

#include "image/combine.h"

#include "guarded_image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct DistortTest : ::testing::Test {
    void SetUp() override
    {
        gtex_init_tables();
        gtex_init_distort_tables();
    }
};

// The displacement written out per pixel, as the effect is defined.
std::vector<uint32_t> literal_distort(gtex src, int w, int h, int mode, int amp, int32_t A, int32_t B)
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    // Going through uint32_t makes negative sums wrap into the 256 table steps: -1 reads entry
    // 255.
    auto m = [](int32_t v) { return static_cast<int>(static_cast<uint32_t>(v) & 255u); };
    int k = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++k) {
            // The shift is one linear index, 512 per row plus a column part, so a column shift
            // past a row's edge runs into the neighbouring row. Only the final index is clamped,
            // so src needs at least w * h pixels.
            int64_t s = 0;
            // Both wave_s8 values lie in -8..8, so with the - 16 the row term stays within -32..0.
            if (mode == 0)
                s = k + 512 * (wave_s8[m(A + x)] + wave_s8[m(B + y)] - 16) + wave_s8[m(B + x)] + wave_c4[m(A + y)];
            else if (mode == 1)
                s = k + 512 * (wave_s32[m(B + y)] - wave_s32[m(A + x)]) + wave_s32[m(B + x)] + wave_c16[m(A + y)];
            else
                s = k + 512 * (wave_sin_amp[m(A + x) * 64 + amp] + wave_sin_amp[m(B + y) * 64 + amp]) +
                    wave_sin_amp[m(B + x) * 64 + amp] + wave_cos_amp[m(A + y) * 64 + amp];
            s = std::clamp<int64_t>(s, 0, w * h - 1);
            out[static_cast<size_t>(k)] = src.pixels[s];
        }
    return out;
}

TEST_F(DistortTest, TablesHoldTruncatedWaves)
{
    EXPECT_EQ(wave_s8[0], 0);
    EXPECT_EQ(wave_c4[0], 4);
    EXPECT_EQ(wave_c16[0], 16);
    EXPECT_EQ(wave_s32[64], 31); // 32 sin(1.577): just under 32, truncated
    // Truncation goes towards zero, so a value just above -32 gives -31 where rounding down would
    // give -32.
    EXPECT_EQ(wave_s32[191], -31);
    EXPECT_EQ(wave_cos_amp[63], 31); // 0.5 * 63
    // The index is angle * 64 + amplitude: angle step 64, amplitude 63.
    EXPECT_EQ(wave_sin_amp[64 * 64 + 63], 94); // 1.5 * 63 * 0.99998
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(wave_sin_amp[i * 64], 0);
        EXPECT_GE(wave_s8[i], -8);
        EXPECT_LE(wave_s8[i], 8);
    }
}

TEST_F(DistortTest, EveryModeFollowsItsFormula)
{
    struct distort_case {
        // amplitude is what the call gets; table_amplitude is that value held to 0..63, the
        // columns the tables have, so -5 becomes 0 and 1000 becomes 63.
        int mode, amplitude, table_amplitude;
        int32_t phase_a, phase_b;
    };
    const distort_case cases[] = {
        {0, 0, 0, 0, 0},       {0, 0, 0, 1000, -77},   {1, 0, 0, 0, 0},      {1, 0, 0, -5, 12345},
        {2, 17, 17, 0, 0},     {2, 63, 63, 40, -40},   {2, 67, 63, 40, -40}, // the timeline's 67 acts as 63
        {2, -5, 0, 3, 3},      {2, 1000, 63, 8, 9},    {2, 40, 40, 2147483646, -2147483647},
        {2, 0, 0, 5, -9},      {2, 2, 2, 100, 7},      {2, 5, 5, 31, -200}, // long runs of columns
    };
    for (const auto& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " amplitude " + std::to_string(c.amplitude);
        guarded_image src(512, 288);
        src.randomize(static_cast<uint32_t>(c.mode * 100 + c.amplitude));
        // Added as unsigned because the phases may wrap: 2147483646 + 2 becomes -2147483648.
        const int32_t A = static_cast<int32_t>(static_cast<uint32_t>(c.phase_a) + 2u);
        const int32_t B = static_cast<int32_t>(static_cast<uint32_t>(c.phase_b) - 1u);
        const auto want = literal_distort(src.img, 512, 288, c.mode, c.table_amplitude, A, B);
        const combine_isa saved = combine_active_isa();
        for (combine_isa isa : {combine_isa::scalar, combine_isa::sse2, combine_isa::avx2}) {
            // An instruction set that combine_use_isa refuses is skipped; the others must all give
            // the same image.
            if (!combine_use_isa(isa))
                continue;
            guarded_image dst(512, 288);
            // Set again for each instruction set, since the previous call moved them.
            wave_phase_a = c.phase_a;
            wave_phase_b = c.phase_b;
            gtex_distort(dst.img, src.img, c.mode, c.amplitude);
            EXPECT_EQ(wave_phase_a, A) << what;
            EXPECT_EQ(wave_phase_b, B) << what;
            ASSERT_TRUE(images_equal(dst.img.pixels, want.data(), 512, 288, "distort"))
                << what << " " << combine_isa_name(isa);
            EXPECT_TRUE(dst.guards_intact()) << what;
        }
        combine_use_isa(saved);
    }
}

TEST_F(DistortTest, AmplitudeZeroIsACopy)
{
    guarded_image src(512, 288), dst(512, 288);
    src.randomize(8);
    // The phases need no setting: amplitude 0 makes every wave term 0.
    gtex_distort(dst.img, src.img, 2, 0);
    EXPECT_TRUE(images_equal(dst.img.pixels, src.img.pixels, 512, 288, "distort amplitude 0"));
}

TEST_F(DistortTest, DisplacedEdgesSmear)
{
    // Mode 0 at row 0 reaches 16 rows up, before the first pixel: it reads pixel 0.
    guarded_image src(512, 288), dst(512, 288);
    src.randomize(9);
    wave_phase_a = wave_phase_b = 0;
    gtex_distort(dst.img, src.img, 0, 0);
    EXPECT_EQ(dst.img.pixels[0], src.img.pixels[0]);
    // Mode 1 moves rows by up to 64: the last row reads past the end, so the last pixel.
    int last_hits = 0;
    // Draws with phases 4 and -2, because the mode 0 call has already moved them once.
    gtex_distort(dst.img, src.img, 1, 0);
    for (int x = 0; x < 512; ++x)
        last_hits += dst.at(x, 287) == src.img.pixels[src.img.count - 1];
    EXPECT_GT(last_hits, 0);
}

TEST_F(DistortTest, OtherModesDrawNothingButAdvanceThePhases)
{
    guarded_image src(512, 288, 0x55u), dst(512, 288, 0x77u);
    wave_phase_a = 10;
    wave_phase_b = 10;
    gtex_distort(dst.img, src.img, 3, 5);
    // Two calls with unknown modes give 10 + 2 + 2 = 14 and 10 - 1 - 1 = 8.
    gtex_distort(dst.img, src.img, -1, 5);
    EXPECT_EQ(wave_phase_a, 14);
    EXPECT_EQ(wave_phase_b, 8);
    for (int i = 0; i < dst.img.count; ++i)
        ASSERT_EQ(dst.img.pixels[i], 0x77u);
}

TEST_F(DistortTest, ASmallerSourceIsNeverReadPastItsEnd)
{
    // The source has 51200 pixels for a target of 147456. It is one colour, so any read inside it
    // gives 0x33 whatever the phases are.
    guarded_image src(512, 100, 0x33u), dst(512, 288);
    gtex_distort(dst.img, src.img, 1, 0);
    for (int i = 0; i < dst.img.count; ++i)
        ASSERT_EQ(dst.img.pixels[i], 0x33u) << i;
    EXPECT_TRUE(dst.guards_intact());
}

} // namespace
