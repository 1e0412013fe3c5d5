/*
 * Checks the overlay in two halves: overlay_note_frame collects figures that overlay_lines turns
 * into text, and overlay_paint draws that text into a pixel buffer. The last test shows that an
 * overlay set on a console stays out of its image.
 */
#include "frame/overlay.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Overlay, LinesSayTimePartDrawTimesRateMarkAndPause)
{
    overlay_view v;
    time_mark_count = 0;
    overlay_note_frame(v, 10.0f, "part one", 2.0, 100.0);
    overlay_note_frame(v, 10.5f, "part one", 6.0, 100.5);
    overlay_note_frame(v, 11.0f, "part two", 4.0, 101.2); // the first has left the last second
    std::vector<std::string> lines = overlay_lines(v);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "T 11.00  PART TWO");
    // At 101.2 the frame noted at 100.0 is 1.2 s old and dropped. That leaves 6.0 and 4.0 ms:
    // average 5.0, worst 6.0, and two frames for the rate.
    EXPECT_EQ(lines[1], "DRAW 4.0 MS  AVG 5.0  WORST 6.0");
    EXPECT_EQ(lines[2], "FPS 2.0");
    EXPECT_EQ(lines[3], "MARK -");
    time_marks[0] = 7.25f;
    time_mark_count = 1;
    v.paused = true;
    lines = overlay_lines(v);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "MARK 7.25");
    EXPECT_EQ(lines[4], "PAUSED");
    // The marks are global, so the count goes back to zero for the tests that follow.
    time_mark_count = 0;
}

TEST(Overlay, PaintsOnTheBufferItIsGiven)
{
    overlay_view v;
    overlay_note_frame(v, 1.0f, "x", 1.0, 0.0);
    std::vector<uint32_t> px(512 * 384, 0x123456);
    overlay_paint(px.data(), 512, 384, &v);
    EXPECT_EQ(px[(54 + 3) * 512 + 6 + 2], 0xFFFFFFu) << "the stem of the T";
    EXPECT_EQ(px[300 * 512 + 400], 0x123456u) << "away from the text";
}

void paint_white(uint32_t* pixels, int width, int height, void*)
{
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xFFFFFF;
}

TEST(Overlay, NeverInTheConsolesImage)
{
    ptc::console_options o;
    o.headless = true;
    ptc::set_console_options(o);
    ptc::console console;
    console.open("t", 512, 384, ptc::format{32, 0xFF0000, 0xFF00, 0xFF, 0}, 0);
    std::vector<uint32_t> frame(512 * 384, 0x00AA00);
    console.load(frame.data(), 512, 384);
    console.set_overlay(paint_white, nullptr);
    console.update();
    // paint_white covers every pixel, so a leak would show at the first and the last one.
    EXPECT_EQ(console.image()[0], 0x00AA00u);
    EXPECT_EQ(console.image()[512 * 384 - 1], 0x00AA00u);
    console.close();
}

} // namespace
