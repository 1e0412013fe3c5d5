/*
 * Checks the renderer's shared context: its sizes and depth buffer, the clip limits set for a
 * frame, and the outcodes that tell on which side of the clip rectangle a point lies. The
 * functions work on the globals render_ctx and render_clip, so each test first sets the state it
 * needs and then reads the fields directly. A refused size returns -1.
 */
#include "render/context.h"
#include "render/clip.h"
#include "render/fill_flat.h"
#include "render/frame_setup.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

using namespace render_test;

namespace {

// Odd sizes show that the halves are rounded down: 5 x 3 gives 2 and 1.
TEST(RenderContext, InitSizes)
{
    ASSERT_EQ(render_init(5, 3), 0);
    EXPECT_EQ(render_ctx.half_width, 2);
    EXPECT_EQ(render_ctx.half_height, 1);
    EXPECT_EQ(render_ctx.pixel_count, 15);

    ASSERT_EQ(render_init(512, 288), 0);
    EXPECT_EQ(render_ctx.width, 512);
    EXPECT_EQ(render_ctx.height, 288);
    EXPECT_EQ(render_ctx.half_width, 256);
    EXPECT_EQ(render_ctx.half_height, 144);
    EXPECT_EQ(render_ctx.pixel_count, 147456);
    ASSERT_NE(render_ctx.zbuffer, nullptr);
    zbuffer_clear();
    // The clear value is the lowest int, so any depth drawn later is nearer.
    for (int i = 0; i < 147456; ++i)
        ASSERT_EQ(render_ctx.zbuffer[i], INT32_MIN) << i;
}

TEST(RenderContext, FrameSetupSetsContextClipRectangleScreenWindowAndDepthRange)
{
    ASSERT_EQ(render_setup_frame(512, 288), 0);
    EXPECT_EQ(render_ctx.width, 512);
    EXPECT_EQ(render_ctx.height, 288);
    EXPECT_EQ(render_ctx.clip_left, 1);
    EXPECT_EQ(render_ctx.clip_right, 512);
    EXPECT_EQ(render_ctx.clip_top, 0);
    EXPECT_EQ(render_ctx.clip_bottom, 288);
    // The float window stops 0.01 short of the right and bottom limits, so a clipped vertex stays
    // below 512 and 288 and still falls in the last column or row.
    EXPECT_EQ(render_clip.top_left.x, 1.0f);
    EXPECT_EQ(render_clip.top_left.y, 0.01f);
    EXPECT_EQ(render_clip.bottom_right.x, 511.99f);
    EXPECT_EQ(render_clip.bottom_right.y, 287.99f);
    EXPECT_EQ(render_clip.near_point.z, -0.000001f);
    EXPECT_EQ(render_clip.far_point.z, -2000000.0f);
    EXPECT_EQ(render_setup_frame(0, 288), -1);
}

TEST(RenderContext, InitRefusesBadSizesAndKeepsTheOldContext)
{
    ASSERT_EQ(render_init(512, 288), 0);
    EXPECT_EQ(render_init(0, 288), -1);
    EXPECT_EQ(render_init(-4, 10), -1);
    // 65536 * 65536 is 2^32, too large for a 32-bit int.
    EXPECT_EQ(render_init(65536, 65536), -1); // pixel count would not fit
    // The size must be checked before anything is changed, so the earlier context stays usable.
    EXPECT_EQ(render_ctx.width, 512);
    EXPECT_EQ(render_ctx.pixel_count, 147456);
}

// The triangle lies at the far limit. Depth is stored as z * 256, here -512000000, which is still
// above the cleared value INT32_MIN, so the pixel is drawn.
TEST(RenderContext, FirstTriangleAfterClearWinsWhateverItsDepth)
{
    setup_show_renderer();
    target t;
    tri_flat_z(t.data(), 10, 10, -2000000, 30, 10, -2000000, 10, 30, -2000000, 0xABCDEF);
    EXPECT_EQ(t.at(12, 12), 0xABCDEFu);
    EXPECT_EQ(depth_at(12, 12), -2000000 * 256);
}

// The codes are bits: 1 above, 2 below, 4 left and 8 right. They add up at corners, so 600, 300
// gives 8 + 2 = 10. The limits themselves are inside: 512, 288 gives 0.
TEST(RenderContext, Outcodes)
{
    render_set_clip_rect(1, 512, 288, 0); // left, right, bottom, top
    EXPECT_EQ(render_ctx.clip_left, 1);
    EXPECT_EQ(render_ctx.clip_right, 512);
    EXPECT_EQ(render_ctx.clip_bottom, 288);
    EXPECT_EQ(render_ctx.clip_top, 0);
    struct row {
        int x, y, code;
    };
    const row rows[] = {
        {0, 0, 4}, {600, 300, 10}, {512, 288, 0}, {5, -1, 1}, {1, 0, 0}, {0, -1, 5}, {513, 5, 8}, {5, 289, 2},
    };
    for (const row& r : rows) {
        EXPECT_EQ(clip_outcode(r.x, r.y), r.code) << r.x << "," << r.y;
        EXPECT_EQ(clip_outcode_f(static_cast<float>(r.x), static_cast<float>(r.y)), r.code) << r.x << "," << r.y;
    }
    EXPECT_EQ(clip_outcode_f(0.999f, 0.0f), 4);
    // The float version must compare without cutting to int first: 512.001 would become 512 and
    // -0.001 would become 0, both inside.
    EXPECT_EQ(clip_outcode_f(512.001f, 288.0f), 8);
    EXPECT_EQ(clip_outcode_f(5.0f, -0.001f), 1);
}

} // namespace
