/*
 * Checks the frame clock against a virtual counter that moves only when a test calls
 * system_advance_frame, so expected times can be exact. Each test first lets some frames pass,
 * then starts the clock, then alternates advancing and timer_update. The results land in globals
 * shared by all tests, which is why the fixture zeroes them and sets the virtual rate before each
 * test.
 */
#include "frame/demo_clock.h"
#include "platform/system.h"

#include <gtest/gtest.h>

namespace {

struct DemoClockTest : ::testing::Test {
    void SetUp() override
    {
        demo_time = previous_time = frame_delta = 0;
        frame_count = 0;
        system_set_virtual_fps(60);
    }
    void TearDown() override { system_set_virtual_fps(0); }
};

TEST_F(DemoClockTest, UnchangedCounterGivesZeroDeltaAndTwoMoreFrames)
{
    timer_start();
    for (int i = 0; i < 3; ++i)
        system_advance_frame();
    timer_update();
    EXPECT_FLOAT_EQ(demo_time, 0.05f);
    const int32_t frames = frame_count;
    const float t = demo_time;
    timer_update();
    timer_update();
    EXPECT_EQ(frame_delta, 0.0f);
    EXPECT_EQ(frame_count, frames + 2);
    EXPECT_EQ(demo_time, t);
    EXPECT_EQ(previous_time, t);
}

TEST_F(DemoClockTest, TimeCountsFromTimerStartAndDeltaIsTheStep)
{
    for (int i = 0; i < 120; ++i) // loading took two seconds
        system_advance_frame();
    timer_start();
    EXPECT_EQ(demo_time, 0.0f) << "starting the clock does not move demo_time";
    // The 120 frames at 60 fps are 2000 ms, so the start is kept in milliseconds.
    EXPECT_EQ(clock_start, 2000);
    system_advance_frame();
    timer_update();
    EXPECT_EQ(demo_time, static_cast<float>(1.0 / 60));
    EXPECT_EQ(previous_time, 0.0f);
    EXPECT_EQ(frame_delta, demo_time);
    for (int i = 0; i < 59; ++i) {
        system_advance_frame();
        timer_update();
    }
    EXPECT_EQ(demo_time, 1.0f);
    EXPECT_EQ(frame_count, 60);
    EXPECT_EQ(frame_delta, demo_time - previous_time);
}

TEST_F(DemoClockTest, StartAtCountsOnFromThatTime)
{
    for (int i = 0; i < 30; ++i) // loading
        system_advance_frame();
    timer_start_at(100.0);
    EXPECT_EQ(demo_time, 100.0f) << "the first frame is drawn at the start time";
    EXPECT_EQ(previous_time, 100.0f);
    EXPECT_EQ(frame_delta, 0.0f);
    EXPECT_EQ(clock_start, 500) << "the frame rate still counts from the clock's start";
    for (int i = 0; i < 60; ++i) {
        system_advance_frame();
        timer_update();
    }
    EXPECT_EQ(demo_time, 101.0f);
    EXPECT_EQ(frame_delta, demo_time - previous_time);
    // Floats near 101 lie about 7.6e-6 apart, so the difference of two rounded times can miss 1/60
    // by nearly that much.
    EXPECT_NEAR(frame_delta, 1.0 / 60, 1e-5);
    EXPECT_EQ(frame_count, 60);
    // A later plain start counts from 0 again.
    timer_start();
    timer_update();
    EXPECT_EQ(demo_time, 0.0f);
}

} // namespace
