/*
 * Checks the clock calls in two modes, plus the message box that prints to standard error. With a
 * virtual rate set, time stands still until system_advance_frame or Sleep moves it, and the
 * performance counter, the tick count and the millisecond clock all follow that one position.
 * Setting a rate starts again at zero, and a rate of 0 returns to real time. The rate is shared by
 * the whole process, so the fixture switches it off after each test.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SystemTest : ::testing::Test {
    // Runs even when an ASSERT has left the test early, so a virtual clock never leaks into the
    // next test.
    void TearDown() override { system_set_virtual_fps(0); }
};

// Counter divided by frequency gives seconds. Callers use only the difference between two
// readings, as the real counter's starting point means nothing by itself.
double seconds_now()
{
    int64_t f = 0, c = 0;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c) / static_cast<double>(f);
}

// A frame is a fixed 1000 ticks and the frequency carries the rate. At 29.97 fps, one second is
// 29970 ticks and frame 1 lies at 1000 / 29970 s. Whole-number steps can't build up rounding
// error, which is why the check still holds after 20000 frames.
TEST_F(SystemTest, VirtualFrameAdvancesExactlyOneOverFps)
{
    for (double fps : {60.0, 50.0, 30.0, 29.97, 144.0, 1000.0}) {
        SCOPED_TRACE(fps);
        system_set_virtual_fps(fps);
        ASSERT_TRUE(system_virtual_clock());
        int64_t freq = 0, start = 0, prev = 0;
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&start);
        EXPECT_EQ(start, 0);
        prev = start;
        for (int n = 1; n <= 20000; ++n) {
            system_advance_frame();
            int64_t now = 0;
            QueryPerformanceCounter(&now);
            ASSERT_EQ(now - prev, 1000) << "every frame is the same step";
            prev = now;
            // The clock's float seconds are frame / fps, to the last bit.
            const float t = static_cast<float>(static_cast<double>(now - start) / static_cast<double>(freq));
            ASSERT_EQ(t, static_cast<float>(n / fps)) << n;
        }
    }
}

TEST_F(SystemTest, VirtualTicksAndClockFollowTheFrame)
{
    system_set_virtual_fps(60);
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(system_clock_ms(), 0);
    for (int i = 0; i < 241; ++i)
        system_advance_frame();
    EXPECT_EQ(GetTickCount(), 4016u); // 241000 / 60, truncated
    EXPECT_EQ(system_clock_ms(), 4016);
    // Setting the rate it already has must also rewind; the 241 frames above would show otherwise.
    system_set_virtual_fps(60); // a new rate starts at frame 0
    EXPECT_EQ(system_virtual_frame(), 0);
}

TEST_F(SystemTest, VirtualSleepMovesTheClockOnByTheTimeSlept)
{
    struct sleep_case {
        double fps;
        uint32_t ms;
        int64_t ticks; // counter ticks the sleep adds: ms * fps, rounded
    };
    // One millisecond is fps ticks, so 200 ms at 60 fps is 12000 ticks, or 12 frames. At 7 fps it
    // is 1400 ticks, which leaves the clock between two frames.
    const sleep_case cases[] = {{60, 200, 12000}, {50, 200, 10000}, {7, 200, 1400}, {29.97, 200, 5994}, {60, 0, 0}};
    for (const sleep_case& c : cases) {
        SCOPED_TRACE(c.fps);
        system_set_virtual_fps(c.fps);
        for (int i = 0; i < 241; ++i)
            system_advance_frame();
        int64_t before = 0, after = 0;
        QueryPerformanceCounter(&before);
        const uint32_t ticks_before = GetTickCount();
        Sleep(c.ms); // returns at once: no wall time passes
        QueryPerformanceCounter(&after);
        EXPECT_EQ(after - before, c.ticks);
        // Both tick readings are cut to whole milliseconds, so their difference may be off by one.
        EXPECT_NEAR(static_cast<double>(GetTickCount() - ticks_before), c.ms, 1.0);
        system_advance_frame();
        QueryPerformanceCounter(&before);
        // The variable before now holds the later reading, hence the reversed subtraction.
        EXPECT_EQ(before - after, 1000) << "frames go on from there";
    }
}

TEST_F(SystemTest, RatesThatAreNotPositiveAndFiniteTurnItOff)
{
    // 1e-9 is positive and finite but is refused as well: at 1000 ticks a frame its frequency
    // would be a millionth of a tick a second.
    for (double fps : {0.0, -60.0, std::numeric_limits<double>::infinity(), std::nan(""), 1e-9}) {
        system_set_virtual_fps(fps);
        EXPECT_FALSE(system_virtual_clock()) << fps;
    }
}

TEST_F(SystemTest, RealClockMovesForward)
{
    system_set_virtual_fps(0);
    const double a = seconds_now();
    const int64_t ca = system_clock_ms();
    Sleep(20);
    const double b = seconds_now();
    // Only lower bounds are checked, with 1 ms of slack, because a busy machine may sleep much
    // longer than 20 ms.
    EXPECT_GE(b - a, 0.019);
    EXPECT_GE(system_clock_ms() - ca, 19);
}

TEST_F(SystemTest, MessageBoxWithoutWindowIsOneLineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Can't initialize device", "Velmar Demosystem: Error", MB_OK), 1);
    // A null caption prints as "Error" and a null text as nothing. The caption is printed first
    // although it is the later argument.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Velmar Demosystem: Error: Can't initialize device\nError: \n");
}

} // namespace
