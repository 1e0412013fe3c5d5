// Quiet standard output: every writer to it is caught, calls nest, and what is
// printed after the end reaches the user.
#include "log/quiet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace {

TEST(LogQuietTest, NothingReachesStandardOutputWhileQuietAndCallsNest)
{
    ::testing::internal::CaptureStdout();
    std::printf("before\n");
    ASSERT_TRUE(log_quiet_begin());
    std::printf("debug line\n");
    ASSERT_TRUE(log_quiet_begin());
    log_quiet_end();
    EXPECT_TRUE(log_quiet()) << "the inner end leaves it quiet";
    (void)!write(STDOUT_FILENO, "raw write\n", 10); // the descriptor itself is quiet
    log_quiet_end();
    EXPECT_FALSE(log_quiet());
    std::printf("after\n");
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "before\nafter\n");
}

TEST(LogQuietTest, ScopeIsQuietUnlessVerboseAndCanEndEarly)
{
    ::testing::internal::CaptureStdout();
    {
        log_quiet_scope verbose(true);
        EXPECT_FALSE(verbose.on);
        std::printf("shown\n");
    }
    {
        log_quiet_scope quiet(false);
        EXPECT_TRUE(quiet.on);
        std::printf("hidden\n");
        quiet.end();
        std::printf("asked for\n");
    }
    log_quiet_end(); // an end without a begin changes nothing
    std::printf("end\n");
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\nasked for\nend\n");
}

} // namespace
