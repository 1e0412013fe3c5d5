/*
 * Prints one fixed message through log_format under chosen switches and compares the captured
 * standard output with exact text. The helper logged swaps the switches into the shared log_state
 * and puts the old ones back before returning, so one case can't change the next. The last case
 * calls log_format directly and reads the shared log_buffer instead of the output.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string logged(int level, bool critical, const log_switches& on)
{
    const log_switches saved = log_state;
    log_state = on;
    ::testing::internal::CaptureStdout();
    log_format(level, critical, "unsigned short vescene::add_%s()", "mesh");
    const std::string out = ::testing::internal::GetCapturedStdout();
    log_state = saved;
    return out;
}

TEST(Log, OnlyCriticalLinesWhileSwitchedOff)
{
    const log_switches off{};
    EXPECT_EQ(logged(LOG_NOTE, false, off), "");
    EXPECT_EQ(logged(LOG_ERROR, true, off), "A critical error occured: unsigned short vescene::add_mesh()\n");
}

TEST(Log, LevelsInTheMaskGoToTheConsoleWithTheirPrefix)
{
    const log_switches on{true, LOG_TRACE | LOG_WARNING, false, true, nullptr};
    EXPECT_EQ(logged(LOG_TRACE, false, on), "[-] unsigned short vescene::add_mesh()\n");
    EXPECT_EQ(logged(LOG_WARNING, false, on), "[W] unsigned short vescene::add_mesh()\n");
    EXPECT_EQ(logged(LOG_DEBUG, false, on), "");
    // The critical flag adds a second line after the level's own line; it doesn't replace it.
    EXPECT_EQ(logged(LOG_TRACE, true, on),
              "[-] unsigned short vescene::add_mesh()\nA critical error occured: unsigned short vescene::add_mesh()\n");
    for (int level : {LOG_ERROR, LOG_NOTE, LOG_DEBUG})
        EXPECT_NE(std::string(log_prefix(level)), "[?]");
}

TEST(Log, LongMessagesAreCutToTheSharedBuffer)
{
    const std::string big(5000, 'x');
    log_format(LOG_NOTE, false, "%s", big.c_str());
    EXPECT_EQ(std::string(log_buffer).size(), static_cast<size_t>(LOG_BUFFER_SIZE - 1));
}

} // namespace
