/*
 * Checks the report that sync_write makes from the time marks and the frame count. The marks, both
 * counters, the clock start and the demo time are globals: a test sets them, records marks from
 * demo_time, writes the file and compares its whole text. The fixture clears them before each test
 * and deletes the file afterwards.
 */
#include "frame/demo_clock.h"
#include "frame/time_marks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the line ends as written; a file that cannot be opened reads as an empty
// string.
std::string slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TimeMarksTest : ::testing::Test {
    // A file of each test's own: the suites run in parallel in one directory.
    std::string file = std::string("sync-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    const char* path() const { return file.c_str(); }

    void SetUp() override
    {
        time_mark_count = 0;
        frame_count = 0;
        clock_start = 0;
        demo_time = 0;
    }
    void TearDown() override { std::remove(path()); }
};

TEST_F(TimeMarksTest, NoMarks)
{
    sync_write(path(), 1000);
    EXPECT_EQ(slurp(path()), "TIME: \n\nFPS: 0.00 frames per second\n");
}

TEST_F(TimeMarksTest, MarksInOrderAndTheRate)
{
    for (float t : {12.344f, 15.08f, 100.0f}) {
        demo_time = t;
        record_time_mark();
    }
    frame_count = 241;
    clock_start = 500;
    // The start time is taken off first: 241 frames in 4016 ms make 60.0099, printed as 60.01.
    sync_write(path(), 500 + 4016);
    EXPECT_EQ(slurp(path()), "TIME: 12.34, 15.08, 100.00, \n\nFPS: 60.01 frames per second\n");
}

TEST_F(TimeMarksTest, RateFieldIsAtLeastFourWide)
{
    frame_count = 1;
    sync_write(path(), 1000);
    EXPECT_EQ(slurp(path()), "TIME: \n\nFPS: 1.00 frames per second\n");
}

TEST_F(TimeMarksTest, MoreThan250MarksKeepTheFirst250)
{
    for (int i = 0; i < 300; ++i) {
        demo_time = static_cast<float>(i);
        record_time_mark();
    }
    EXPECT_EQ(time_mark_count, TIME_MARK_CAPACITY);
    // Mark i has the value i, so the last slot shows that later marks did not overwrite it.
    EXPECT_EQ(time_marks[249], 249.0f);
    sync_write(path(), 1000);
    const std::string text = slurp(path());
    EXPECT_NE(text.find("248.00, 249.00, \n\n"), std::string::npos);
    EXPECT_EQ(text.find("250.00"), std::string::npos);
}

TEST_F(TimeMarksTest, LongRunsDoNotOverflowTheRate)
{
    // 3000000 * 1000 does not fit a signed 32-bit integer; over 50000000 ms the rate is exactly
    // 60.
    frame_count = 3000000; // past 2^31 / 1000
    sync_write(path(), 50000000);
    EXPECT_EQ(slurp(path()), "TIME: \n\nFPS: 60.00 frames per second\n");
}

TEST_F(TimeMarksTest, UnwritableFileEndsTheProcessWithStatusOneNamingTheFileAndWhy)
{
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test program.
    EXPECT_EXIT(sync_write("/dev/null/sync.txt", 1000), ::testing::ExitedWithCode(1),
                "^[^\n]*: /dev/null/sync\\.txt: cannot write the report: Not a directory\n$");
    // A full disk shows when the file is closed.
    EXPECT_EXIT(sync_write("/dev/full", 1000), ::testing::ExitedWithCode(1),
                "^[^\n]*: /dev/full: cannot write the report: No space left on device\n$");
}

} // namespace
