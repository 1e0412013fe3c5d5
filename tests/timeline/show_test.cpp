// The show's frames at exact times, on the generated data set (the suite is skipped
// when data/ has not been generated yet).
#include "image/blur.h"
#include "image/combine.h"
#include "image/plasma.h"
#include "image/tunnel.h"
#include "image/zoom_blit.h"
#include "math/crand.h"
#include "classic/object3d.h"
#include "scene/vescene.h"
#include "support/image_compare.h"
#include "timeline/part_one_tables.h"
#include "timeline/show.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

bool loaded = false;
std::string load_error;
int first_rand[3];

class ShowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::filesystem::path root = VELMAR_SOURCE_DIR;
        if (!std::filesystem::exists(root / "data/3d/xtorins4.3ds"))
            return;
        std::filesystem::current_path(root);
        std::srand(1);
        for (int& r : first_rand)
            r = std::rand(); // the C library's own: the library's generator gives the same
        crand_seed(1);
        loaded = show_load(demo_assets, load_error);
    }

    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(VELMAR_SOURCE_DIR) / "data/3d/xtorins4.3ds"))
            GTEST_SKIP() << "data/ not generated";
        ASSERT_TRUE(loaded) << load_error;
        expected = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
        layer = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    }

    void TearDown() override
    {
        if (expected.pixels != nullptr) {
            gtex_release(expected);
            gtex_release(layer);
        }
    }

    ::testing::AssertionResult frame_is_expected(const char* name)
    {
        return images_equal(demo_assets.work.pixels, expected.pixels, FRAME_WIDTH, FRAME_HEIGHT, name);
    }

    show_assets& s = demo_assets;
    gtex expected{}, layer{};
};

TEST_F(ShowTest, StartupMakesThePointCloudFromTheFirstRandomNumbers)
{
    const object3d& p = *s.obj_points;
    EXPECT_EQ(p.vertex_count, 250);
    EXPECT_EQ(p.face_count, 0);
    EXPECT_EQ(p.vertices[0].x, static_cast<float>(first_rand[0] % 256 - 127));
    EXPECT_EQ(p.vertices[0].y, static_cast<float>(first_rand[1] % 256 - 127));
    EXPECT_EQ(p.vertices[0].z, static_cast<float>(first_rand[2] % 256 - 127));
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(p.draw_order[i], i);
        EXPECT_GE(p.vertices[i].x, -127);
        EXPECT_LE(p.vertices[i].x, 128);
        EXPECT_EQ(p.work_vertices[i].z, p.vertices[i].z);
    }
}

TEST_F(ShowTest, StartupSizesAndColours)
{
    for (const gtex* g : {&s.work, &s.glow, &s.glow_trail, &s.logo_layer, &s.logo_trail,
                          &s.pic_logo, &s.pic_greets, &s.pic_accident, &s.pic_violence}) {
        EXPECT_EQ(g->width, 512);
        EXPECT_EQ(g->height, 288);
    }
    EXPECT_EQ(s.white.pixels[1000], 0xFFFFFFu);
    EXPECT_EQ(s.grey.pixels[1000], 0xC0C0C0u);
    EXPECT_EQ(s.spr_light.width, 32);
    EXPECT_EQ(s.tex_texture.count, 65536);
    EXPECT_TRUE(images_equal(s.tex_morph.pixels, s.tex_texture.pixels, 256, 256, "tex_morph"));
    EXPECT_EQ(s.scene->active_camera_index, 2);
}

// t = 0: noise of range 160 multiplied by the plasma at time 0.
TEST_F(ShowTest, PartOneAtZeroIsNoiseUnderThePlasma)
{
    crand_seed(77);
    part_one_frame(s, 0.0f);
    crand_seed(77);
    gtex_noise(expected, 160);
    gtex_plasma(layer, s.plasma_a, s.plasma_b, 0.0f, 0);
    gtex_multiply(expected, layer);
    EXPECT_TRUE(frame_is_expected("part-one-0"));
}

// t = 10: the parental card cross-faded at 192 over fresh noise, then the plasma.
TEST_F(ShowTest, PartOneAtTenFadesTheCardOverNoise)
{
    crand_seed(78);
    part_one_frame(s, 10.0f);
    crand_seed(78);
    gtex_noise(expected, static_cast<int>(80 * std::sin(10.0) + 160));
    gtex_crossfade(expected, s.pic_parental, 192);
    gtex_plasma(layer, s.plasma_a, s.plasma_b, 5.0f, 0);
    gtex_multiply(expected, layer);
    EXPECT_TRUE(frame_is_expected("part-one-10"));
}

// t = 14.0: no objects yet, the plasma still multiplies the black frame.
TEST_F(ShowTest, PartOneAtFourteenIsBlack)
{
    part_one_frame(s, 14.0f);
    EXPECT_TRUE(frame_is_expected("part-one-14"));
}

TEST_F(ShowTest, PartOneTables)
{
    using namespace part_one;
    // t = 40: the logo goes through the trail undistorted.
    EXPECT_EQ(logo_amplitude(logo_sequences[0], 40.0f), 0);
    EXPECT_EQ(logo_amplitude(logo_sequences[0], 28.5f), 63);
    EXPECT_EQ(logo_amplitude(logo_sequences[2], 84.7f), 67);
    // t = 43.1: only the first white flash, at level 244.
    int active = 0;
    for (const flash& f : flashes)
        if (flash_active(f, 43.1f)) {
            ++active;
            EXPECT_EQ(f.colour, &show_assets::white);
            EXPECT_EQ(flash_level(f, 43.1f), 244);
        }
    EXPECT_EQ(active, 1);
    // The middle level fade turns negative in its last tenth.
    EXPECT_LT(level_fade_level(level_fades[1], 115.25f), 0);
}

// t = 160: the scene is off, so the accident picture is blended over black.
TEST_F(ShowTest, PartTwoAtOneSixtyIsTheAccidentOverBlack)
{
    part_two_frame(s, demo_clip_clock, 160.0f);
    gtex_alpha_over(expected, s.pic_accident);
    EXPECT_TRUE(frame_is_expected("part-two-160"));
}

// t = 175.0: the overlay's window has ended and the video's has not begun.
TEST_F(ShowTest, PartTwoAtOneSeventyFiveIsBlack)
{
    part_two_frame(s, demo_clip_clock, 175.0f);
    EXPECT_TRUE(frame_is_expected("part-two-175"));
}

// t = 180: a video frame with the credits: the clip enlarged, added to black,
// the keyed frame and the credits added, whatever the frame held before.
TEST_F(ShowTest, PartTwoVideoFrameIsTheClipOnBlackWithFrameAndCredits)
{
    gtex_fill(s.work, 0x5A5A5A5Au);
    part_two_frame(s, demo_clip_clock, 180.0f);
    gtex_zoom(layer, s.clip_image, 0, 0, s.clip_image.width, s.clip_image.height);
    gtex_add(expected, layer);
    gtex_copy_keyed(expected, s.pic_hum);
    gtex_add(expected, s.pic_cred);
    EXPECT_TRUE(frame_is_expected("part-two-180"));
}

// t = 205.3: p = 1.3, q = 0.55, the tunnel.
TEST_F(ShowTest, PartTwoCutCycleShowsTheTunnel)
{
    part_two_frame(s, demo_clip_clock, 205.3f);
    gtex_tunnel(expected, s.tex_texture, static_cast<int>(-100 * 205.3f), static_cast<int>(50 * 205.3f));
    EXPECT_TRUE(frame_is_expected("part-two-205.3"));
}

// t = 205.0: p = 1.0, q = 0.25, the plain scene: one more animation step, drawn.
TEST_F(ShowTest, PartTwoCutCycleShowsThePlainScene)
{
    const float frame = s.scene->frame;
    part_two_frame(s, demo_clip_clock, 205.0f);
    std::vector<uint32_t> shown(s.work.pixels, s.work.pixels + s.work.count);
    s.scene->frame = frame;
    part_two_frame(s, demo_clip_clock, 205.0f);
    EXPECT_TRUE(images_equal(s.work.pixels, shown.data(), 512, 288, "part-two-205"));
    s.scene->frame = frame;
    part_two_frame(s, demo_clip_clock, 204.6f); // q = 0.6 before p turns: plasma
    gtex_plasma(expected, s.plasma_a, s.plasma_b, static_cast<float>(204.6f * 0.5), 0);
    EXPECT_TRUE(frame_is_expected("part-two-204.6"));
}

// A 100-frame clip of 40 ms per frame played from t = 176.
TEST(ClipClock, StartsAtZeroAdvancesByElapsedTimeAndWraps)
{
    clip_clock c{1000, 0};
    // The first video frame covers all the time since start-up: past the end, frame 0.
    EXPECT_EQ(clip_clock_advance(c, 177000, 177000, 40, 100), 0);
    EXPECT_EQ(c.clip_elapsed_ms, 0);
    EXPECT_EQ(clip_clock_advance(c, 177017, 177018, 40, 100), 0);
    EXPECT_EQ(clip_clock_advance(c, 177100, 177100, 40, 100), 2); // 17 + 82 = 99 ms
    EXPECT_EQ(clip_clock_advance(c, 180999, 180999, 40, 100), 99);
    EXPECT_EQ(clip_clock_advance(c, 181001, 181001, 40, 100), 0); // 4 000 ms: starts over
    EXPECT_EQ(c.clip_elapsed_ms, 0);
}

// sin t = -1: level -1, whose low byte shows the card fully.
TEST_F(ShowTest, PartSixAtTheTroughShowsTheCard)
{
    const float t = static_cast<float>(3 * M_PI / 2 + 2 * M_PI * 50);
    ASSERT_LT(std::sin(t), -0.99999);
    part_six_frame(s, t);
    gtex_blit(expected, s.spr_light, 10, 0);
    gtex_crossfade(expected, s.pic_parental, static_cast<int>(std::sin(t) * 128 + 127));
    gtex_add(expected, s.pic_violence);
    EXPECT_EQ(static_cast<int>(std::sin(t) * 128 + 127), -1);
    EXPECT_TRUE(frame_is_expected("part-six"));
}

TEST(BeatWindows, OnlyTheLastWindowIsOpenAfterTheShow)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(in_window(i, 300.0f)) << i;
    EXPECT_TRUE(in_window(5, 300.0f));
    EXPECT_TRUE(in_window(0, 0.0f));
    EXPECT_TRUE(in_window(1, 19.18f));
    EXPECT_FALSE(in_window(6, 300.0f));
}

// Part three at t = 300: the blur pulse every frame and no second negative.
TEST_F(ShowTest, PartThreeAfterTheShowBlursWithoutTheSecondNegative)
{
    part_three_frame(s, 300.0f);
    std::vector<uint32_t> shown(s.work.pixels, s.work.pixels + s.work.count);
    // The pulse went through glow_trail, which the frame was copied from.
    EXPECT_TRUE(images_equal(s.glow_trail.pixels, shown.data(), 512, 288, "part-three-trail"));
    // White turned into its coloured negative once is red; a second negative would be magenta.
    int red = 0;
    for (uint32_t v : shown)
        red += v == 0x00FF0000u;
    EXPECT_GT(red, 512 * 288 / 2);
}

} // namespace
