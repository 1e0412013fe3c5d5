// The frame skeleton on the headless console with the virtual clock.
#include "frame/demo_clock.h"
#include "frame/frame_script.h"
#include "frame/part_loop.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

// What the frame function saw, and what it may do while a frame is drawn.
std::vector<float> drawn_times;
std::function<void(part_state&, float)> while_drawing;

void recording_draw(part_state& state, float t)
{
    drawn_times.push_back(t);
    gtex_fill(state.work, 0x336699);
    if (while_drawing)
        while_drawing(state, t);
}

struct PartLoopTest : ::testing::Test {
    ptc::console console;
    ptc::surface surface{512, 384, FORMAT};
    part_state state{};
    gtex screen_block{}; // screen's own pixels; the loop points screen at the surface
    frame_io io{console, surface, nullptr, nullptr};

    void SetUp() override
    {
        ptc::console_options o;
        o.headless = true;
        ptc::set_console_options(o);
        console.open(".", 512, 384, FORMAT, 0);
        gtex_init_tables();
        screen_block = gtex_create(512, 288, 0);
        state.screen = screen_block;
        state.work = gtex_create(512, 288, 0);
        drawn_times.clear();
        while_drawing = nullptr;
        demo_time = previous_time = frame_delta = 0;
        frame_count = 0;
        time_mark_count = 0;
    }
    void TearDown() override
    {
        gtex_release(screen_block);
        gtex_release(state.work);
        system_set_virtual_fps(0);
    }
    void start_clock(double fps)
    {
        system_set_virtual_fps(fps);
        timer_start();
    }
};

TEST_F(PartLoopTest, EndsOnTheFirstFrameAtOrPastTheEndTime)
{
    start_clock(100);
    const part p{"part one", 147.49, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    // The last frame drawn is the one before demo_time reached 147.49.
    ASSERT_EQ(drawn_times.size(), 14749u);
    EXPECT_EQ(drawn_times.front(), 0.0f);
    EXPECT_EQ(drawn_times.back(), static_cast<float>(14748 / 100.0));
    EXPECT_GE(demo_time, 147.49);
    EXPECT_EQ(frame_count, 14749);
    EXPECT_EQ(state.frames, 14749);
}

TEST_F(PartLoopTest, EachFrameIsDrawnWithTheTimeMeasuredAfterThePrevious)
{
    start_clock(10);
    const part p{"p", 1.0, recording_draw, part_entry::none, false};
    part_run(p, state, io);
    ASSERT_EQ(drawn_times.size(), 10u);
    for (size_t i = 0; i < drawn_times.size(); ++i)
        EXPECT_EQ(drawn_times[i], static_cast<float>(i / 10.0));
}

TEST_F(PartLoopTest, KeyPendingAtTheTopEndsThePartAndStaysPending)
{
    start_clock(60);
    console.push_key({'N', false, false, false});
    const part p{"p", 10.0, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    EXPECT_TRUE(drawn_times.empty());
    EXPECT_TRUE(console.key());
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part) << "the next part meets it too";
    EXPECT_TRUE(drawn_times.empty());
}

TEST_F(PartLoopTest, KeysPressedWhileDrawingAreDrainedAndNeverSkipAPart)
{
    start_clock(10);
    while_drawing = [&](part_state&, float t) {
        if (t == 0.2f)
            console.push_key({ptc::KEY_SPACE, false, false, false});
        if (t == 0.5f)
            console.push_key({'X', false, false, false}); // ignored by the drain
    };
    const part p{"p", 1.0, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    EXPECT_EQ(drawn_times.size(), 10u);
    ASSERT_EQ(time_mark_count, 1);
    // The mark is demo_time when the key is read: after that frame's update.
    EXPECT_EQ(time_marks[0], 0.3f);
    EXPECT_FALSE(console.key());
}

TEST_F(PartLoopTest, EscapeQuitsAfterTheFrameItArrivedIn)
{
    start_clock(10);
    while_drawing = [&](part_state&, float t) {
        if (t == 0.3f) {
            console.push_key({ptc::KEY_SPACE, false, false, false});
            console.push_key({ptc::KEY_ESCAPE, false, false, false});
            console.push_key({ptc::KEY_SPACE, false, false, false});
        }
    };
    const part p{"p", PART_UNTIL_KEY, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::quit);
    EXPECT_EQ(drawn_times.size(), 4u);
    EXPECT_EQ(time_mark_count, 1) << "keys behind escape are not handled";
}

TEST_F(PartLoopTest, PresentedFrameIsLetterboxedWithBlackEdgeRows)
{
    start_clock(10);
    const part p{"p", 0.05, recording_draw, part_entry::none, false};
    part_run(p, state, io);
    const uint32_t* img = console.image();
    for (int x = 0; x < 512; ++x) {
        ASSERT_EQ(img[0 * 512 + x], 0u);
        ASSERT_EQ(img[47 * 512 + x], 0u);
        ASSERT_EQ(img[48 * 512 + x], 0u);
        ASSERT_EQ(img[49 * 512 + x], 0x336699u);
        ASSERT_EQ(img[334 * 512 + x], 0x336699u);
        ASSERT_EQ(img[335 * 512 + x], 0u);
        ASSERT_EQ(img[336 * 512 + x], 0u);
        ASSERT_EQ(img[383 * 512 + x], 0u);
    }
}

TEST_F(PartLoopTest, ScriptedKeysArriveAtTheirFrames)
{
    start_clock(10);
    frame_script script = script_prepare(
        {{ptc::KEY_SPACE, 0.5, false}, {ptc::KEY_SPACE, 0.25, false}, {'N', 0.75, true}}, {}, ".");
    io.script = &script;
    const part p{"p", PART_UNTIL_KEY, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    // Spaces due at 0.25 and 0.5 arrive in the frames drawn at 0.3 and 0.5 and are
    // read after them; "next" at 0.75 ends the part before the frame at 0.8.
    ASSERT_EQ(time_mark_count, 2);
    EXPECT_EQ(time_marks[0], 0.4f);
    EXPECT_EQ(time_marks[1], 0.6f);
    EXPECT_EQ(drawn_times.size(), 8u);
    // A part without an end time takes the next key that ended it; a timed part leaves it pending.
    EXPECT_FALSE(console.key());
    console.push_key(ptc::key{'N', false, false, false});
    const part timed{"timed", 100, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(timed, state, io), part_exit::next_part);
    EXPECT_TRUE(console.key());
}

std::vector<float> shown_times;
void record_shown(const ptc::console& console, float t)
{
    EXPECT_EQ(console.image()[100 * 512], 0x336699u) << "called after the frame is on the console";
    shown_times.push_back(t);
}

TEST_F(PartLoopTest, ObserverSeesEveryShownFrame)
{
    start_clock(10);
    shown_times.clear();
    io.on_shown = record_shown;
    const part p{"p", 0.5, recording_draw, part_entry::none, false};
    part_run(p, state, io);
    EXPECT_EQ(shown_times, drawn_times);
    EXPECT_EQ(shown_times.size(), 5u);
}

TEST_F(PartLoopTest, ClosedConsoleRaisesAtTheFirstStep)
{
    start_clock(10);
    console.close();
    const part p{"p", PART_UNTIL_KEY, recording_draw, part_entry::none, false};
    try {
        part_run(p, state, io);
        FAIL() << "ran on a closed console";
    } catch (const ptc::DynamicError& e) {
        EXPECT_EQ(e.error_object().kind, ptc::error_kind::closed);
    }
    EXPECT_TRUE(drawn_times.empty());
}

} // namespace
