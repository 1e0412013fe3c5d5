// Where a run from --start picks the show up, on the stand-in show's real part
// times (part one until 147.49 s, the change of music, part two until 276.46 s,
// the end of the show, then the parts that run until a key).
#include "frame/demo_entry.h"
#include "frame/placeholder_show.h"
#include "frame/start_plan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct plan_case {
    double start;
    int32_t first_part;
    const char* music; // null: none
    double offset;
    bool keep_console;
};

TEST(StartPlanTest, FirstPartMusicAndConsoleForEachStart)
{
    const plan_case cases[] = {
        {0, 0, FIRST_MUSIC, 0, false},
        {100, 0, FIRST_MUSIC, 100, false},
        {147.48, 0, FIRST_MUSIC, 147.48, false},
        // Part one ends at the first frame at or past 147.49: at 147.49 it draws none.
        {147.49, 1, SECOND_MUSIC, 0, false},
        // The second file starts after the 200 ms pause: before that it is at its start.
        {147.6, 1, SECOND_MUSIC, 0, false},
        {147.79, 1, SECOND_MUSIC, 0.1, false},
        {200, 1, SECOND_MUSIC, 200 - 147.49 - 0.2, false},
        {276.45, 1, SECOND_MUSIC, 276.45 - 147.49 - 0.2, false},
        // From the end of the show on: the parts after it, in an open console, silent.
        {276.46, 2, nullptr, 0, true},
        {280, 2, nullptr, 0, true},
        {1e9, 2, nullptr, 0, true},
    };
    for (const plan_case& c : cases) {
        const start_plan plan = start_plan_for(placeholder_show(), c.start);
        EXPECT_EQ(plan.first_part, c.first_part) << c.start;
        if (c.music == nullptr)
            EXPECT_EQ(plan.music, nullptr) << c.start;
        else
            EXPECT_STREQ(plan.music, c.music) << c.start;
        EXPECT_NEAR(plan.music_offset, c.offset, 1e-6) << c.start;
        EXPECT_EQ(plan.keep_console, c.keep_console) << c.start;
    }
}

TEST(StartPlanTest, OnTheVirtualClockTheSecondFileCountsFromTheFrameThatEndsPartOne)
{
    // Part one ends on the first frame at or past 147.49 of a whole run at that
    // rate; the second file starts 200 ms later, as the virtual clock sleeps.
    struct grid_case {
        double fps;
        double part_one_ends; // demo time of that frame
    };
    const grid_case cases[] = {{60, 147.5}, {50, 147.5}, {30, 147.5}, {25, 147.52}, {100, 147.49}, {144, 147.49305555555554}, {200, 147.49}};
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_NEAR(start_plan_frame_at(147.49, c.fps), c.part_one_ends, 1e-9);
        const start_plan plan = start_plan_for(placeholder_show(), 200, c.fps);
        EXPECT_STREQ(plan.music, SECOND_MUSIC);
        EXPECT_NEAR(plan.music_offset, 200 - c.part_one_ends - 0.2, 1e-9);
    }
}

TEST(StartPlanTest, ShowOfTimedPartsOnlyIsAllSkippedPastItsEnd)
{
    const part parts[] = {
        {"one", 1.0, nullptr, part_entry::none, false},
        {"two", 2.0, nullptr, part_entry::none, false},
    };
    const show s = {parts, 2, nullptr, nullptr, nullptr};
    EXPECT_EQ(start_plan_for(s, 1.5).first_part, 1);
    EXPECT_EQ(start_plan_for(s, 5).first_part, 2);
    EXPECT_STREQ(start_plan_for(s, 5).music, FIRST_MUSIC);
}

} // namespace
