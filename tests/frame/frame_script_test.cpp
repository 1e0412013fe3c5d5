/*
 * Checks a prepared script of timed keys and picture dumps against a headless console. Keys are
 * pushed to the console as time passes their due times, and dumps are written as files named after
 * their time.
 */
#include "frame/frame_script.h"
#include "platform/ptc.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

TEST(FrameScriptTest, DumpNames)
{
    EXPECT_EQ(script_dump_name(12.5), "dump-0012.500.png");
    EXPECT_EQ(script_dump_name(0), "dump-0000.000.png");
    EXPECT_EQ(script_dump_name(147.49), "dump-0147.490.png");
    // The seconds are padded to four digits and the fraction is rounded, not cut: .5678 becomes
    // .568.
    EXPECT_EQ(script_dump_name(1234.5678), "dump-1234.568.png");
}

TEST(FrameScriptTest, KeysOfOneTimeKeepTheirOrderAndComeOnce)
{
    ptc::console_options o;
    o.headless = true;
    ptc::set_console_options(o);
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    // Each entry is code, time, top flag. They are out of time order on purpose: 2 and 3 share 1.0
    // and must keep their order, and 1 comes last.
    frame_script s = script_prepare({{1, 2.0, false}, {2, 1.0, false}, {3, 1.0, false}, {4, 1.0, true}}, {}, "");
    EXPECT_EQ(s.dump_dir, ".");
    script_deliver(s, console, 0.99f, false);
    EXPECT_FALSE(console.key());
    script_deliver(s, console, 1.0f, false);
    // Delivers again past the same due time; the reads below would find 2 twice if entries were
    // not used up.
    script_deliver(s, console, 1.5f, false);
    ASSERT_TRUE(console.key());
    EXPECT_EQ(console.read().code, 2);
    EXPECT_EQ(console.read().code, 3);
    EXPECT_FALSE(console.key()) << "top keys wait for the top of the loop";
    script_deliver(s, console, 1.5f, true);
    EXPECT_EQ(console.read().code, 4);
    script_deliver(s, console, 5.0f, false);
    EXPECT_EQ(console.read().code, 1);
    script_deliver(s, console, 9.0f, false);
    script_deliver(s, console, 9.0f, true);
    EXPECT_FALSE(console.key());
}

TEST(FrameScriptTest, UnwritableDumpIsReportedAndTheRunGoesOn)
{
    ptc::console_options o;
    o.headless = true;
    ptc::set_console_options(o);
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    // /dev/null is no directory, so no file can be made below it.
    frame_script s = script_prepare({}, {1.0, 0.5}, "/dev/null/shots");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(script_dump(s, console, 2.0f));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/dev/null/shots/dump-0000.500.png"), std::string::npos) << err;
    EXPECT_NE(err.find("/dev/null/shots/dump-0001.000.png"), std::string::npos) << err;
    // Failed dumps count as done, so they are not tried again on later frames.
    EXPECT_EQ(s.dump_next, 2u);
}

} // namespace
