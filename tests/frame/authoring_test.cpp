/*
 * Feeds key events to authoring_key and reads the resulting request, pause and overlay state back
 * from the authoring value, which gathers changes from one key to the next. The later tests cover
 * the two text routes into the same settings: demo_parse_keys, which turns names with times into
 * scripted keys, and demo_parse_options, which reads the loop count from a command line.
 */
#include "frame/authoring.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"

#include <gtest/gtest.h>

namespace {

TEST(Authoring, KeysNoteWhatIsAsked)
{
    struct step {
        int code;
        bool shift;
        authoring_jump pending;
        double by;
    };
    // One authoring value goes through all the rows, so their order matters. Right gives 1,
    // shifted Right adds 10 for 11, and plain Left takes 1 off for 10. Page Up and Home replace
    // the pending jump but leave the 10 standing, so the last row shows that a seek after another
    // kind of jump gives -10, not 0.
    const step steps[] = {
        {ptc::KEY_RIGHT, false, authoring_jump::by, 1},
        {ptc::KEY_RIGHT, true, authoring_jump::by, 11},    // seeks in a row add up
        {ptc::KEY_LEFT, false, authoring_jump::by, 10},
        {ptc::KEY_PAGE_UP, false, authoring_jump::part_start, 10},
        {ptc::KEY_HOME, false, authoring_jump::home, 10},
        {ptc::KEY_LEFT, true, authoring_jump::by, -10},    // a new seek starts from nothing
    };
    authoring a;
    for (const step& s : steps) {
        EXPECT_TRUE(authoring_key(a, ptc::key{s.code, false, s.shift, false}));
        EXPECT_EQ(a.pending, s.pending) << s.code;
        EXPECT_EQ(a.by_seconds, s.by) << s.code;
    }
    // A key with no authoring meaning returns false, so a caller can tell it was not consumed.
    EXPECT_FALSE(authoring_key(a, ptc::key{'X', false, false, false}));
}

TEST(Authoring, PauseAndOverlayToggle)
{
    authoring a;
    EXPECT_TRUE(authoring_key(a, ptc::key{'P', false, false, false}));
    EXPECT_TRUE(a.paused);
    EXPECT_TRUE(authoring_key(a, ptc::key{'P', false, false, false}));
    EXPECT_FALSE(a.paused);
    EXPECT_TRUE(authoring_key(a, ptc::key{ptc::KEY_F1, false, false, false}));
    EXPECT_TRUE(a.overlay);
    EXPECT_EQ(a.pending, authoring_jump::none);
}

TEST(Authoring, AfterTheShowOnlyHomeJumps)
{
    authoring a;
    a.allow_jumps = false;
    for (const int code : {ptc::KEY_LEFT, ptc::KEY_RIGHT, ptc::KEY_PAGE_UP})
        authoring_key(a, ptc::key{code, false, false, false});
    EXPECT_EQ(a.pending, authoring_jump::none);
    authoring_key(a, ptc::key{ptc::KEY_HOME, false, false, false});
    EXPECT_EQ(a.pending, authoring_jump::home);
}

TEST(Authoring, ScriptedNames)
{
    std::vector<scripted_key> keys;
    std::string reason;
    ASSERT_TRUE(demo_parse_keys("pause@1,seek+1@2,seek-1@3,seek+10@4,seek-10@5,prev@6,home@7,overlay@8", keys, reason))
        << reason;
    // The loop below indexes two arrays of eight entries by key number, so a different count must
    // stop the test here.
    ASSERT_EQ(keys.size(), 8u);
    const int codes[] = {'P', ptc::KEY_RIGHT, ptc::KEY_LEFT, ptc::KEY_RIGHT, ptc::KEY_LEFT, ptc::KEY_PAGE_UP,
                         ptc::KEY_HOME, ptc::KEY_F1};
    const bool shifts[] = {false, false, false, true, true, false, false, false};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].code, codes[i]) << i;
        EXPECT_EQ(keys[i].shift, shifts[i]) << i;
        EXPECT_FALSE(keys[i].at_top) << i;
    }
    // Only the steps 1 and 10 have names; the refusal has to mention a valid one.
    EXPECT_FALSE(demo_parse_keys("seek+2@1", keys, reason));
    EXPECT_NE(reason.find("seek+10"), std::string::npos) << reason;
}

TEST(Authoring, LoopOption)
{
    struct entry {
        std::vector<const char*> args;
        options_result result;
        int loop;
    };
    // No option gives 0 and a bare --loop gives -1, so an explicit count of 0 is refused. The loop
    // value of a bad_usage row is not compared.
    const entry table[] = {
        {{"demo"}, options_result::run, 0},
        {{"demo", "--loop"}, options_result::run, -1},
        {{"demo", "--loop=3"}, options_result::run, 3},
        {{"demo", "--loop=0"}, options_result::bad_usage, 0},
        {{"demo", "--loop=x"}, options_result::bad_usage, 0},
    };
    for (const entry& e : table) {
        std::vector<char*> argv;
        for (const char* a : e.args)
            argv.push_back(const_cast<char*>(a));
        demo_options o;
        // getopt keeps its position in this global; 0 makes glibc start afresh, which each new
        // argv needs.
        optind = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(demo_parse_options(static_cast<int>(argv.size()), argv.data(), o), e.result) << e.args.back();
        // Ends the capture begun above; gtest allows only one stderr capture at a time, so the
        // next row depends on it.
        testing::internal::GetCapturedStderr();
        if (e.result == options_result::run) {
            EXPECT_EQ(o.loop, e.loop) << e.args.back();
        }
    }
}

} // namespace
