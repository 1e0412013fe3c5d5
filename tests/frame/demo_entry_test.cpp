// The entry routine: in process with a show of its own (hooks and order), and
// the demo program end to end (the real binary in a temporary working
// directory that links the generated data set, headless on the virtual clock).
#include "frame/demo_clock.h"
#include "frame/demo_entry.h"
#include "frame/music_player.h"
#include "frame/time_marks.h"
#include "loaders/png.h"
#include "loaders/raw.h"
#include "platform/bass.h"
#include "platform/ptc.h"
#include "platform/png_read.h"
#include "platform/system.h"
#include "support/audio_fixture.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// --- in process ----------------------------------------------------------------

std::vector<std::string> events;
// The value test_load returns. SetUp puts it back to true, so a test that clears it cannot make
// the next test's load fail.
bool load_result = true;

// Replaces the offered state.work with an image of its own, which is why the shows using this
// loader also name test_unload to release it. The "load" event is pushed first, so a load that
// returns false is still recorded.
bool test_load(part_state& state)
{
    events.push_back("load");
    gtex_init_tables();
    state.work = gtex_create(512, 288, 0x102030); // screen is left to the frame
    return load_result;
}
void test_unload(part_state& state) { gtex_release(state.work); }
// -1 stands for "the hook was not called", since it is no time a show can start at.
double clip_clock_start = -1;
void test_clip_clock(double start_seconds)
{
    events.push_back("clip clock");
    clip_clock_start = start_seconds;
}
void test_clip_close() { events.push_back("clip close"); }
// Logs on the part's first frame only, so events holds one entry per part however many frames it
// lasts. N puts the number in the entry: test_draw<2> pushes "part 2".
template <int N>
void test_draw(part_state& state, float)
{
    if (state.frames == 0)
        events.push_back("part " + std::to_string(N));
}

// A frame function that prints as the library's debug lines do.
void talking_draw(part_state&, float)
{
    // The flush hands the text to the file descriptor during the frame. Left in stdio's buffer, it
    // could come out later, under whatever stdout points to by then.
    std::printf("drawn\n");
    std::fflush(stdout);
}

// The first frame's time of each part drawn.
std::vector<float> first_times;
// Works as test_draw does and also keeps t, so a test can tell at which show time a part was
// entered. The tests compare these floats exactly with literals such as 0.3f.
template <int N>
void timed_draw(part_state& state, float t)
{
    if (state.frames == 0) {
        events.push_back("part " + std::to_string(N));
        first_times.push_back(t);
    }
}

// What music_play started: the file (by its extension) and its position.
struct music_start {
    // The extension is enough to tell the two files apart: the first is written as mp3, the second
    // as ogg.
    std::string extension;
    // Counted in sample frames, not bytes: 0.3 s at 44100 Hz is 13230, whatever the number of
    // channels.
    uint64_t position;
    // The defaulted comparison is what lets EXPECT_EQ compare whole vectors of starts.
    bool operator==(const music_start&) const = default;
};
std::vector<music_start> music_starts;
// Installed with music_set_play_hook by the tests that check music. It reads the position at the
// moment of the call, so the value is where playing began.
void record_music(const music_player& player)
{
    music_starts.push_back({player.extension, bass_channel_position(player.handle)});
}

// The second field is the show time at which a part ends, not its length: part one runs from 0 to
// 0.5 and part two from 0.5 to 1.0. Parts with PART_UNTIL_KEY go on until a key ends them.
// Entering "three" is the end of the show, where the console closes unless it is kept open, so
// "three" and "four" are normally not drawn.
const part test_parts[] = {
    {"one", 0.5, test_draw<1>, part_entry::none, false},
    {"two", 1.0, test_draw<2>, part_entry::change_of_music, false},
    {"three", PART_UNTIL_KEY, test_draw<3>, part_entry::end_of_show, false},
    {"four", PART_UNTIL_KEY, test_draw<4>, part_entry::none, true},
};
// The 4 is the length of test_parts and has to follow it when a part is added or removed. The
// hooks come in the order load, clip clock, clip close, unload.
const show test_show = {test_parts, 4, test_load, test_clip_clock, test_clip_close, test_unload};

void write_music_files();

// Runs WinMain inside the test process, so whatever a run leaves in globals or in the working
// directory would reach the next test. SetUp and TearDown therefore reset both sides: the recorded
// events, the clock, the hook and the current path.
struct DemoEntryInProcessTest : ::testing::Test {
    demo_options options;
    fs::path home, dir;
    void SetUp() override
    {
        // sync.txt goes to the working directory: a directory of the test's own.
        std::string tmpl = ::testing::TempDir() + "demo-entry-XXXXXX";
        // mkdtemp writes the real name over the X's in tmpl itself, so dir can be taken from tmpl
        // only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        home = fs::current_path();
        fs::current_path(dir);
        events.clear();
        first_times.clear();
        music_starts.clear();
        clip_clock_start = -1;
        load_result = true;
        // The clock's variables belong to the process. Without this a test would begin with the
        // time the previous run ended at.
        demo_time = previous_time = frame_delta = 0;
        frame_count = 0;
        time_mark_count = 0;
        options.headless = true;
        // One frame is 0.1 s, which keeps the frame counts small enough to work out by hand: a
        // part ending at 0.35 draws at 0, 0.1, 0.2 and 0.3.
        options.fps = 10;
    }
    void TearDown() override
    {
        // The hook and the virtual rate outlive the run, so they are taken back here. Otherwise
        // record_music would go on collecting starts in tests that did not ask for it.
        music_set_play_hook(nullptr);
        system_set_virtual_fps(0);
        // Back to the old folder before the removal, or the process would be left standing in a
        // deleted directory and later relative paths would fail.
        fs::current_path(home);
        fs::remove_all(dir);
    }
};

TEST_F(DemoEntryInProcessTest, FailedLoadEndsAtOnceAsAFailure)
{
    // Stops the run right after the load hook. The single "load" event also shows that the clip is
    // not closed, as its clock was never started.
    load_result = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(options, test_show), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the loader has said why; the frame adds nothing";
    EXPECT_EQ(events, (std::vector<std::string>{"load"})) << "no music, clip clock or part after a failed load";
    EXPECT_EQ(frame_count, 0);
    EXPECT_FALSE(fs::exists("sync.txt"));
}

TEST_F(DemoEntryInProcessTest, ShowEndsQuietlyAtTheClosedConsole)
{
    // Needed for the empty stderr below: without the two files each start of music prints a line.
    write_music_files();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(options, test_show), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(events, (std::vector<std::string>{"load", "clip clock", "part 1", "part 2", "clip close"}));
    EXPECT_FALSE(fs::exists("sync.txt"));
}

// A show that keeps the work image it is offered draws straight into the
// surface's picture rows: nothing is copied, the bars stay black, and what the
// console shows is that frame with its first and last rows cleared.
bool keep_offered_work(part_state&)
{
    // Leaves state.work as it was handed in, unlike test_load. The show has then nothing of its
    // own to release and can give a null unload hook.
    gtex_init_tables();
    return true;
}
int frames_in_surface = 0;
void draw_in_offered_work(part_state& state, float)
{
    // Compares addresses, not contents: the work image counts as offered only when it begins
    // inside the screen's own pixels, at the first row below the top bar.
    if (state.work.pixels == state.screen.pixels + SURFACE_FRAME_OFFSET)
        ++frames_in_surface;
    // Fills the whole image, first and last rows included, so that black in those rows of the dump
    // can only come from the frame clearing them.
    for (int i = 0; i < state.work.count; ++i)
        state.work.pixels[i] = 0x405060;
}

TEST_F(DemoEntryInProcessTest, AShowDrawsInTheSurfaceItIsOffered)
{
    // At 10 frames per second an end of 0.35 gives frames at 0, 0.1, 0.2 and 0.3, which are the 4
    // counted below. An end between two frames keeps rounding of the clock from changing the
    // count.
    const part parts[] = {{"one", 0.35, draw_in_offered_work, part_entry::none, false}};
    const show drawing_show = {parts, 1, keep_offered_work, nullptr, nullptr, nullptr};
    options.dump_at = {0.2};
    frames_in_surface = 0;
    EXPECT_EQ(WinMain(options, drawing_show), 0);
    EXPECT_EQ(frames_in_surface, 4);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0000.200.png").string(), px, w, h));
    ASSERT_EQ(px.size(), size_t{512 * 384});
    for (int y = 0; y < 384; ++y) {
        // The 288 rows of the frame sit in the 384 of the console from row (384 - 288) / 2 = 48 to
        // row 335. Both of these are cleared, so colour is expected from 49 to 334 only.
        const uint32_t want = y > 48 && y < 335 ? 0x405060u : 0u;
        // A step of 73 takes eight columns and hits both edges, since 7 * 73 = 511.
        for (int x = 0; x < 512; x += 73)
            ASSERT_EQ(px[static_cast<size_t>(y) * 512 + x], want) << x << ", " << y;
    }
}

TEST_F(DemoEntryInProcessTest, KeptConsoleShowsThePartsAfterTheShowUntilAKey)
{
    options.keep_console_after_show = true;
    // Part three begins at 1.0, where the show ends, and lasts until the first key at 1.5. Part
    // four lasts from there to the second key at 2.0, after which no part is left.
    options.keys = {{'N', 1.5, true}, {'N', 2.0, true}};
    EXPECT_EQ(WinMain(options, test_show), 0);
    // Each next key ends one part after the show; the shut-down closes the clip once more.
    EXPECT_EQ(events, (std::vector<std::string>{"load", "clip clock", "part 1", "part 2", "clip close", "part 3",
                                                "part 4", "clip close"}));
    EXPECT_FALSE(fs::exists("sync.txt"));
}

// The show's two music files in the working directory, one second of tone each.
void write_music_files()
{
    // FIRST_MUSIC and SECOND_MUSIC are relative names, so the folder is made in the test's own
    // working directory. Call this only after SetUp has moved there.
    fs::create_directories("data/music");
    std::string why;
    ASSERT_TRUE(write_tone_file(FIRST_MUSIC, "libmp3lame", 44100, 2, 1.0, &why)) << why;
    ASSERT_TRUE(write_tone_file(SECOND_MUSIC, "libvorbis", 44100, 2, 1.0, &why)) << why;
}

// The same times and entries as test_parts, but with draw functions that also record the time each
// part is entered at.
const part timed_parts[] = {
    {"one", 0.5, timed_draw<1>, part_entry::none, false},
    {"two", 1.0, timed_draw<2>, part_entry::change_of_music, false},
    {"three", PART_UNTIL_KEY, timed_draw<3>, part_entry::end_of_show, false},
    {"four", PART_UNTIL_KEY, timed_draw<4>, part_entry::none, true},
};
const show timed_show = {timed_parts, 4, test_load, test_clip_clock, test_clip_close, test_unload};

TEST_F(DemoEntryInProcessTest, StartInsidePartOneBeginsItThereWithTheFirstMusicThere)
{
    write_music_files();
    music_set_play_hook(record_music);
    // Lies before part one's end at 0.5, so both parts still run. The first is entered at 0.3
    // instead of 0, the second at its usual time.
    options.start = 0.3;
    EXPECT_EQ(WinMain(options, timed_show), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"load", "clip clock", "part 1", "part 2", "clip close"}));
    // The clip clock gets the start time unchanged, as a double, so an exact comparison holds.
    EXPECT_EQ(clip_clock_start, 0.3);
    EXPECT_EQ(first_times, (std::vector<float>{0.3f, 0.5f}));
    // The first file from 0.3 s in; the second, at the change, from its start.
    EXPECT_EQ(music_starts, (std::vector<music_start>{{"mp3", 13230}, {"ogg", 0}}));
}

TEST_F(DemoEntryInProcessTest, StartInsidePartTwoSkipsPartOneAndPlaysTheSecondMusicThere)
{
    write_music_files();
    music_set_play_hook(record_music);
    // Past part one's end at 0.5 and before part two's end at 1.0. The first file must not be
    // started at all, which is why music_starts has a single entry.
    options.start = 0.8;
    EXPECT_EQ(WinMain(options, timed_show), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"load", "clip clock", "part 2", "clip close"}));
    EXPECT_EQ(first_times, (std::vector<float>{0.8f}));
    // 0.8 s of the show is 0.1 s into the second file: it began 0.2 s after part one ended.
    EXPECT_EQ(music_starts, (std::vector<music_start>{{"ogg", 4410}}));
}

TEST_F(DemoEntryInProcessTest, StartPastTheShowRunsThePartsAfterItSilentlyInTheOpenConsole)
{
    // The files are there on purpose: an empty music_starts then means that no music was asked
    // for, not that it could not be opened.
    write_music_files();
    music_set_play_hook(record_music);
    options.start = 1.2;
    // Part three is entered at 1.2 and ended by the key at 1.5, which is therefore the first time
    // of part four. The key at 1.7 ends that part and the run.
    options.keys = {{SCRIPT_NEXT_KEY, 1.5, true}, {SCRIPT_NEXT_KEY, 1.7, true}};
    EXPECT_EQ(WinMain(options, timed_show), 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"load", "clip clock", "clip close", "part 3", "part 4", "clip close"}));
    EXPECT_EQ(first_times, (std::vector<float>{1.2f, 1.5f}));
    EXPECT_TRUE(music_starts.empty());
}

TEST_F(DemoEntryInProcessTest, MissingMusicIsOneLineNamingTheFileAndTheShowGoesOn)
{
    ::testing::internal::CaptureStderr();
    // write_music_files is not called, so both names are missing from the empty working directory.
    // The first line comes at the start, the second at the change of music in part two.
    EXPECT_EQ(WinMain(options, timed_show), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(events, (std::vector<std::string>{"load", "clip clock", "part 1", "part 2", "clip close"}));
    // In process the program's name is that of the test binary, so it is taken from the C library
    // instead of being written out.
    EXPECT_EQ(err, std::string(program_invocation_short_name) + ": " + FIRST_MUSIC +
                       ": the music cannot be played (cannot open: No such file or directory); the show goes on "
                       "without it\n" +
                       program_invocation_short_name + ": " + SECOND_MUSIC +
                       ": the music cannot be played (cannot open: No such file or directory); the show goes on "
                       "without it\n");
}

TEST_F(DemoEntryInProcessTest, QuietUnlessVerbose)
{
    // At 10 frames per second an end of 0.3 gives frames at 0, 0.1 and 0.2, hence "drawn" three
    // times in the verbose run.
    const part parts[] = {{"talking", 0.3, talking_draw, part_entry::none, false}};
    const show s = {parts, 1, test_load, nullptr, nullptr, test_unload};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(options, s), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    options.verbose = true;
    // SetUp resets the clock only once per test, so each further WinMain in the same test needs
    // its own reset to start at 0 again.
    demo_time = previous_time = frame_delta = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(options, s), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "drawn\ndrawn\ndrawn\n");
    // What the user asked for comes whatever the rest does.
    options.verbose = false;
    options.hash = true;
    demo_time = previous_time = frame_delta = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(options, s), 0);
    // rfind with position 0 can match only at the beginning, so this tests for a prefix. As the
    // hash line comes first, the "drawn" lines are still held back.
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("frame hash: ", 0), 0u);
}

// Turns the order of closing and reporting into something the event list can show: if sync.txt is
// already there when the clip is closed, the event has another name.
void clip_close_before_report()
{
    events.push_back(fs::exists("sync.txt") ? "clip close after report" : "clip close");
}

TEST_F(DemoEntryInProcessTest, EscapeInAPartThatOwnsTheClipClosesItBeforeTheReport)
{
    const part parts[] = {
        {"one", 0.5, test_draw<1>, part_entry::none, false},
        {"six", PART_UNTIL_KEY, test_draw<6>, part_entry::none, true},
    };
    const show s = {parts, 2, test_load, nullptr, clip_close_before_report, test_unload};
    // Space at 0.2 falls in part one. It is read one frame of 0.1 s later, which gives the 0.30 in
    // the report. Escape at 1.0 falls in part six, entered at 0.5, whose last field is true. No
    // part here is an end of show, so the console is still open then.
    options.keys = {{ptc::KEY_SPACE, 0.2, false}, {ptc::KEY_ESCAPE, 1.0, false}};
    EXPECT_EQ(WinMain(options, s), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"load", "part 1", "part 6", "clip close"}));
    EXPECT_EQ(time_mark_count, 1);
    EXPECT_EQ(read_text("sync.txt").rfind("TIME: 0.30, \n\nFPS: ", 0), 0u) << read_text("sync.txt");
}

// --- the program -----------------------------------------------------------------

struct run_result {
    // The exit status, or -1 when the command did not end by exiting, for instance because of a
    // signal.
    int status;
    std::string out, err;
};

// Runs the built programs through the shell, each test in a temporary directory of its own. The
// data set is reached through a link there, while dumps, reports and captured output land beside
// the link and go away with the directory.
struct DemoEntryTest : ::testing::Test {
    fs::path dir;

    void SetUp() override
    {
        const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "data";
        // One generated file stands for the whole set. Skipping here also skips the test's body,
        // and dir stays empty, which TearDown has to allow for.
        if (!fs::exists(data / "3d/xtorins4.3ds"))
            GTEST_SKIP() << "data/ not generated (make data)";
        std::string tmpl = ::testing::TempDir() + "demo-entry-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // remove_all takes away the link itself and does not follow it, so the generated data
        // outlives the test.
        fs::create_directory_symlink(data, dir / "data");
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }

    // No display and no sound device are ever used: the display variables are
    // cleared and audio goes to SDL's dummy driver.
    run_result run(const std::string& args, const std::string& env = "", const char* program = "demo",
                   const std::string& folder = ".") const
    {
        // The paths are quoted but args is not, so the shell splits it into separate arguments.
        // env is placed among the options of the env command and may hold either assignments or
        // another "-u NAME". The output files have full paths, so they stay in dir even when the
        // program runs in another folder. The next run overwrites them, while sync.txt and dumps
        // remain until a test removes them.
        const std::string cmd = "cd '" + (dir / folder).string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY " + env + " SDL_AUDIODRIVER=dummy '" VELMAR_BIN_DIR
                                "/" + program + "' " + args + " >'" + (dir / "out.txt").string() + "' 2>'" +
                                (dir / "err.txt").string() + "'";
        const int raw = std::system(cmd.c_str());
        run_result r;
        // std::system gives a wait status, not an exit code, and has to be taken apart with these
        // macros.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_text((dir / "out.txt").string());
        r.err = read_text((dir / "err.txt").string());
        return r;
    }
};

TEST_F(DemoEntryTest, SpaceMarksAndEscapeWriteSyncTxt)
{
    // The first space arrives at 1 and is read at 1 + 1/60 = 1.0167, printed as 1.02; the other
    // two follow in the same way. The frame rate differs from run to run, so the pattern below
    // checks only its form.
    const run_result r = run("--headless --fps 60 --keys space@1,space@2.5,space@3,esc@4");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string sync = read_text((dir / "sync.txt").string());
    // Each mark is demo_time when its key is read, one 1/60 s frame after it arrived.
    EXPECT_TRUE(std::regex_match(sync, std::regex("TIME: 1\\.02, 2\\.52, 3\\.02, \n\nFPS: [0-9]+\\.[0-9]{2} "
                                                  "frames per second\n")))
        << sync;
}

TEST_F(DemoEntryTest, KeyPendingBeforeTheFirstFrameSkipsBothPartsAndTheShowEnds)
{
    // The second dump time, 150, lies in part two, which lasts from 147.5 to 276.5. A frame drawn
    // in either part would thus leave a file behind.
    const run_result r = run("--headless --fps 60 --keys next@0 --dump-at 0,150");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "the closed console ends the run quietly";
    EXPECT_FALSE(fs::exists(dir / "sync.txt")) << "only escape writes the report";
    EXPECT_FALSE(fs::exists(dir / "dump-0000.000.png")) << "part one drew a frame";
    EXPECT_FALSE(fs::exists(dir / "dump-0150.000.png")) << "part two drew a frame";
}

TEST_F(DemoEntryTest, WholeShowEndsWithStatusZeroAndNoReport)
{
    // No keys are given, so the run has to reach the end at 276.5 and stop by itself. On the
    // virtual clock that is some 6900 frames.
    const run_result r = run("--headless --fps 25");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "sync.txt"));
}

TEST_F(DemoEntryTest, DumpIsTheLetterboxedConsoleImage)
{
    // The dump directory is made when missing.
    const run_result r = run("--headless --fps 60 --dump-at 12.5 --dump-dir shots --keys esc@13");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "shots" / "dump-0012.500.png").string(), px, w, h)) << r.err;
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 384);
    // True only if all 512 pixels of the row have the value. A false for row 200 thus means that
    // at least one pixel there is not black.
    auto row_is = [&](int y, uint32_t v) {
        for (int x = 0; x < 512; ++x)
            if (px[static_cast<size_t>(y) * 512 + x] != v)
                return false;
        return true;
    };
    // The bars are rows 0 to 47 and 336 to 383. Rows 48 and 335 belong to the frame but are
    // cleared too, and so have checks of their own below.
    for (int y = 0; y < 48; ++y)
        ASSERT_TRUE(row_is(y, 0)) << "row " << y << " was written";
    for (int y = 336; y < 384; ++y)
        ASSERT_TRUE(row_is(y, 0)) << "row " << y << " was written";
    EXPECT_TRUE(row_is(48, 0));
    EXPECT_TRUE(row_is(335, 0));
    EXPECT_FALSE(row_is(200, 0)) << "the frame itself is in the middle";
}

TEST_F(DemoEntryTest, PartTwoStartsAtItsTime)
{
    // Part two blends the accident picture over its frames: where the picture is
    // opaque the shown pixel is the picture's own (within the blend's rounding).
    const run_result r = run("--headless --fps 50 --dump-at 147.46,147.49 --keys esc@147.6");
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected picture is put together from the same two files: colours from the PNG, then the
    // alpha channel from the TGA, which ends up in the top byte read below.
    gtex accident{};
    ASSERT_TRUE(gtex_try_load_png((dir / "data/part1/accident1.png").c_str(), &accident, 512, 288));
    ASSERT_TRUE(gtex_try_load_alpha8(accident, (dir / "data/part1/accident1-256.tga").c_str()));
    std::vector<uint32_t> before, after;
    int w = 0, h = 0;
    // At 50 frames per second there are frames at 147.46, 147.48 and 147.50. The first dump is
    // still part one. The second time, 147.49, falls between two frames and so gets part two's
    // first, though the file keeps the name of the time asked for.
    ASSERT_TRUE(read_png_rgb((dir / "dump-0147.460.png").string(), before, w, h));
    ASSERT_TRUE(read_png_rgb((dir / "dump-0147.490.png").string(), after, w, h)); // shown at 147.50
    // Compares the three colour bytes with a tolerance of 1 each and leaves the top byte out, as
    // the dump has no use for alpha.
    auto close = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 1)
                return false;
        return true;
    };
    int opaque = 0, matched_before = 0, matched_after = 0;
    // Rows 0 and 287 are left out because the console shows the frame's first and last rows as
    // black.
    for (int y = 1; y < 287; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint32_t p = accident.pixels[y * 512 + x];
            // Black pixels are passed over as well: they would match a dark frame without proving
            // that the picture is there.
            if (p >> 24 != 255 || (p & 0xFFFFFF) == 0)
                continue;
            ++opaque;
            // Row y of the picture is row y + 48 of the console, below the top bar.
            const size_t shown = static_cast<size_t>(y + 48) * 512 + x;
            matched_before += close(before[shown], p);
            matched_after += close(after[shown], p);
        }
    // Without a fair number of opaque pixels the two comparisons below would say nothing; with
    // none at all, 0 would equal 0.
    ASSERT_GT(opaque, 1000);
    EXPECT_EQ(matched_after, opaque);
    // Part one's frame may match the picture here and there by chance, so less than half is asked
    // for rather than none.
    EXPECT_LT(matched_before, opaque / 2);
    gtex_release(accident);
}

// The stand-in show (tests/programs/placeholder_demo) tints its parts' frames;
// their gradient moves one pixel per 1/64 s.
constexpr const char* PLACEHOLDER = "placeholder_demo";
// Blue is the part's tint, which tells the parts apart: 0x40 is part one, 0x80 part two, 0xA0 part
// three. Row 100 lies well inside the frame, below the bar and the cleared row.
uint32_t blue_at(const std::vector<uint32_t>& px) { return px[100 * 512 + 10] & 0xFF; }
// Red carries the gradient. Column 0 gives the time alone, t * 64 modulo 256, with no offset from
// x.
uint32_t red_at(const std::vector<uint32_t>& px) { return (px[100 * 512] >> 16) & 0xFF; }

TEST_F(DemoEntryTest, StartAtHundredBeginsPartOneThere)
{
    const run_result r = run("--headless --fps 60 --start 100.5 --dump-at 100.5 --keys esc@101", "", PLACEHOLDER);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0100.500.png").string(), px, w, h)) << r.err;
    EXPECT_EQ(blue_at(px), 0x40u);
    // 100.5 * 64 = 6432, and 6432 - 25 * 256 = 32, so red is 0x20. A start even one frame later
    // would give another value.
    EXPECT_EQ(red_at(px), (6432u & 255)) << "the first frame is drawn at t = 100.5";
}

TEST_F(DemoEntryTest, StartInPartTwoRunsItFromThere)
{
    const run_result r = run("--headless --fps 60 --start 200 --dump-at 200 --keys esc@200.1", "", PLACEHOLDER);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0200.000.png").string(), px, w, h)) << r.err;
    EXPECT_EQ(blue_at(px), 0x80u);
}

TEST_F(DemoEntryTest, StartPastTheShowKeepsTheConsoleForTheLaterParts)
{
    // Escape in part three takes the quit path: the console was open all along.
    const run_result quit = run("--headless --fps 60 --start 280 --dump-at 280,280.5 --keys esc@281", "", PLACEHOLDER);
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(quit.err, "");
    std::vector<uint32_t> a, b;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0280.000.png").string(), a, w, h)) << quit.err;
    ASSERT_TRUE(read_png_rgb((dir / "dump-0280.500.png").string(), b, w, h)) << quit.err;
    EXPECT_EQ(blue_at(a), 0xA0u) << "part three";
    EXPECT_EQ(blue_at(b), 0xA0u) << "part three";
    EXPECT_TRUE(fs::exists(dir / "sync.txt"));
    // Removed so that the check after the second run speaks of that run alone, as both use the
    // same directory.
    fs::remove(dir / "sync.txt");

    // After the show each next key moves on by one part: part four draws at
    // 281.5, part five at 282.5, part six at 283.5; the last one ends part six
    // and the run ends through the shut-down.
    const run_result next = run("--headless --fps 60 --start 280 --dump-at 281.5,282.5,283.5 "
                                "--keys next@281,next@282,next@283,next@284",
                                "", PLACEHOLDER);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, "");
    std::vector<uint32_t> px;
    // The tints carry a u suffix so that the pairs have one common type, which the braced list
    // needs.
    for (auto [name, tint] : {std::pair{"dump-0281.500.png", 0xC0u}, std::pair{"dump-0282.500.png", 0xE0u},
                              std::pair{"dump-0283.500.png", 0xFFu}}) {
        ASSERT_TRUE(read_png_rgb((dir / name).string(), px, w, h)) << name;
        EXPECT_EQ(blue_at(px), tint) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "sync.txt"));
}

TEST_F(DemoEntryTest, HashIsTheSameForTheSameClockAndKeys)
{
    // The real show prints its loaders' progress lines first; the hash is the last line.
    const std::regex line("frame hash: ([0-9a-f]{16}) \\(([0-9]+) frames\\)\n");
    // Falls back to the whole output when there is no hash line, so the match fails in the
    // assertion and not in substr.
    auto last_line = [](const std::string& out) {
        const size_t at = out.rfind("frame hash: ");
        return at == std::string::npos ? out : out.substr(at);
    };
    const run_result a = run("--headless --fps 30 --hash --keys space@1,esc@3");
    const run_result b = run("--headless --fps 30 --hash --keys space@1,esc@3");
    const run_result c = run("--headless --fps 31 --hash --keys space@1,esc@3");
    std::smatch m;
    // Kept in named strings because the match results point into the string they were made from; a
    // temporary would be gone by the time m is read.
    const std::string hash_line_a = last_line(a.out), hash_line_c = last_line(c.out);
    ASSERT_TRUE(std::regex_match(hash_line_a, m, line)) << a.out;
    // Copied out, since m is filled again by the matches below.
    const std::string hash_a = m[1];
    // Frames at 0, 1/30, ..., 3: escape is read after the frame drawn at 3 s.
    EXPECT_EQ(m[2], "91");
    EXPECT_EQ(a.status, 0);
    // Compares the complete output, not only the hash line. Run c differs in its rate alone: its
    // frames fall at other times, so its hash must be another.
    EXPECT_EQ(a.out, b.out);
    ASSERT_TRUE(std::regex_match(hash_line_c, m, line)) << c.out;
    EXPECT_NE(hash_a, m[1]);
    // Printed however the run ends: here through the closed console after the show.
    const run_result whole = run("--headless --fps 2 --hash", "", PLACEHOLDER);
    EXPECT_EQ(whole.status, 0);
    EXPECT_TRUE(std::regex_match(whole.out, m, line)) << whole.out;
    // Part one has 147.5 / 0.5 = 295 frames and part two 129 / 0.5 = 258, together 553. The frame
    // at 147.5 belongs to part two only, and none is drawn at 276.5.
    EXPECT_EQ(m[2], "553") << "frames at 0 to 147.5 and 147.5 to 276.5, half a second apart";
}

TEST_F(DemoEntryTest, NoDisplayWithoutHeadlessIsOneLineAndStatusOne)
{
    // Names the X11 driver while run() has cleared DISPLAY, so opening the window has to fail.
    const run_result r = run("--fps 60 --keys esc@1", "SDL_VIDEODRIVER=x11");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "demo: no display available (use --headless)\n");
    EXPECT_FALSE(fs::exists(dir / "sync.txt"));
}

TEST_F(DemoEntryTest, NoDisplayAndNoChosenDriverIsOneLineAndStatusOne)
{
    // SDL falls back to an invisible driver of its own here; that is no display.
    const run_result r = run("--fps 60 --keys esc@1", "-u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "demo: no display available (use --headless)\n");
    EXPECT_FALSE(fs::exists(dir / "sync.txt"));
}

TEST_F(DemoEntryTest, WithoutADisplayTheShowCanBeRenderedIntoAFileInstead)
{
    // Starts 1.5 s before the show's end at 276.5, so only about eight frames have to be rendered
    // at 5 per second.
    const run_result r = run("--fps 5 --start 275 --capture-without-display show.mkv", "-u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("demo: no display available (use --headless): rendering the show into show.mkv instead\n", 0),
              0u)
        << r.err;
    const std::string done = "demo: the show is in show.mkv\n";
    // Guards the subtraction below, which is unsigned and would wrap round if the output were
    // shorter than the expected line. Only the first and last lines are fixed; what is printed
    // between them is left open.
    ASSERT_GE(r.err.size(), done.size());
    EXPECT_EQ(r.err.substr(r.err.size() - done.size()), done) << r.err;
    EXPECT_GT(fs::file_size(dir / "show.mkv"), 1000u);
}

TEST_F(DemoEntryTest, QuietByDefaultAndEverythingWithVerbose)
{
    const run_result quiet = run("--headless --fps 60 --keys esc@0.5");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    const run_result verbose = run("--headless --fps 60 --keys esc@0.5 --verbose");
    EXPECT_EQ(verbose.status, 0);
    // Samples of the lines that must come back with --verbose. The quiet run with the same keys
    // has just shown that none of them appear without it.
    for (const char* line : {"Debug info for vescene:\n", "gtex_load_png()\nfile loaded\n", "ROT: ("})
        EXPECT_NE(verbose.out.find(line), std::string::npos) << line;
    EXPECT_EQ(verbose.err, "demo: the data set is read from data\n");
}

TEST_F(DemoEntryTest, DataIsFoundFromAnyFolderOrWhereTold)
{
    fs::create_directory(dir / "elsewhere");
    // A build tree inside the project (build/bin/) sees the project's data/ from there.
    std::error_code ec;
    // Asks whether both paths lead to the same folder, so the check runs only where the build tree
    // lies two levels below the project. With ec a path that does not exist gives false instead of
    // an exception.
    if (fs::equivalent(fs::path(VELMAR_BIN_DIR) / "../../data", fs::path(VELMAR_SOURCE_DIR) / "data", ec)) {
        // "elsewhere" holds no data folder, so the set can be found only by way of the program's
        // own place.
        const run_result beside = run("--headless --fps 60 --keys esc@0.2", "", "demo", "elsewhere");
        EXPECT_EQ(beside.status, 0) << beside.err << "the project's data/, seen from build/bin/";
        EXPECT_EQ(beside.err, "");
    }
    // The folder is taken relative to where the program runs, so ../data from "elsewhere" is the
    // link made in SetUp. The message repeats the name as it was given.
    const run_result told = run("--headless --fps 60 --keys esc@0.2 --data ../data --verbose", "", "demo", "elsewhere");
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_NE(told.err.find("the data set is read from ../data\n"), std::string::npos) << told.err;
    const run_result missing = run("--headless --data nowhere");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "demo: nowhere: no such data folder (make one with 'demotool mkdata nowhere')\n");

    // A program with no data set anywhere near says where it looked.
    const fs::path bin = dir / "x" / "y" / "bin";
    fs::create_directories(bin);
    // A real copy, so that the search starts from x/y/bin and not from the build tree, where it
    // could find the project's data.
    fs::copy_file(VELMAR_BIN_DIR "/demo", bin / "demo");
    // run() takes its programs from VELMAR_BIN_DIR, so the command for the copy is written out
    // here.
    const std::string cmd = "cd '" + bin.string() + "' && ./demo --headless 2>../err.txt";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(read_text((bin / "../err.txt").string()),
              "demo: no data folder: looked in ./data, " + (dir / "x" / "data").string() + ", " +
                  (dir / "x" / "y" / "data").string() + " or " + (dir / "x" / "y" / "share" / "velmar" / "data").string() +
                  " (make it with 'make data' in the project, or give --data DIR)\n");
}

// Failures the show survives: one line naming the file, and the show goes on.
TEST_F(DemoEntryTest, MissingClipIsOneLineNamingItAndTheShowGoesOn)
{
    fs::create_directory(dir / "partial");
    // Links every entry but the clip into a second folder, so the set lacks one file and the real
    // one is left untouched. The loop does not go down into subfolders; these are linked whole.
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename() != "clip2x.avi")
            fs::create_symlink(e.path(), dir / "partial" / e.path().filename());
    // 200 lies in part two. The expected text is all of stderr, so the missing clip is reported
    // once and not once per frame.
    const run_result r = run("--headless --fps 60 --data partial --start 200 --keys esc@200.5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Error: Failed to open avi stream: partial/clip2x.avi; the show goes on without the clip\n");
}

// A real window on a virtual X server (xvfb, from scripts/install-deps): the
// failures the show survives are lines, never a dialog that would hold the
// run (the timeout ends a run that blocks), and a scale too big for the
// screen is brought down.
TEST_F(DemoEntryTest, InAWindowOnAVirtualXServerNothingBlocksTheShow)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb here (scripts/install-deps installs it)";
    fs::create_directory(dir / "partial");
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename() != "clip2x.avi" && e.path().filename() != "music")
            fs::create_symlink(e.path(), dir / "partial" / e.path().filename());
    // The server picks a free display number itself (-displayfd), so runs on
    // the same machine at the same time never meet on one display. Under the
    // sanitizers the window's own X, GL and bus libraries keep memory to the
    // end, so leak checking is off for this one run.
    const std::string cmd = "cd '" + dir.string() +
                            "' && { Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt "
                            "2>xvfb.txt & server=$!; "
                            "for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done; "
                            "DISPLAY=:$(cat display.txt) ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 120 "
                            "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "
                            "SDL_AUDIODRIVER=dummy '" VELMAR_BIN_DIR "/demo' --fps 60 --scale 3 --data partial "
                            "--start 185 --keys space@185.5,esc@186 --capture-without-display show.mkv "
                            ">out.txt 2>err.txt; status=$?; kill $server; wait $server; exit $status; }";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << read_text((dir / "err.txt").string());
    // Scale 3 would need 1536 x 1152, more than the 1280 x 1024 screen; scale 2 needs 1024 x 768
    // and fits. Comparing the whole text also shows that no other line was printed.
    EXPECT_EQ(read_text((dir / "err.txt").string()),
              "demo: window scale 3 does not fit the screen (1280 x 1024): using 2\n"
              "Error: Failed to open avi stream: partial/clip2x.avi; the show goes on without the clip\n"
              "demo: partial/music/tornel_amoeba2_test2.ogg: the music cannot be played (cannot open: No such "
              "file or directory); the show goes on without it\n");
    EXPECT_EQ(read_text((dir / "out.txt").string()), "");
    EXPECT_EQ(read_text((dir / "sync.txt").string()).rfind("TIME: 185.52, \n", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "show.mkv")) << "with a display the show plays in the window";
}

TEST_F(DemoEntryTest, UnwritableSyncTxtSaysWhichFileAndWhy)
{
    // A directory with the report's name makes opening it for writing fail even for root, whom
    // file permissions would not stop.
    fs::create_directory(dir / "sync.txt");
    const run_result r = run("--headless --fps 60 --keys esc@0.2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "demo: sync.txt: cannot write the report: Is a directory\n");
}

TEST_F(DemoEntryTest, UnusableDumpDirFailsBeforeTheShowWithTheRealReason)
{
    // /dev/null is no directory, so nothing can be created below it, whoever runs the test.
    const run_result file = run("--headless --fps 60 --dump-at 1 --dump-dir /dev/null/shots --keys esc@2");
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "demo: /dev/null/shots: cannot create the folder: Not a directory\n");
    const run_result denied = run("--headless --fps 60 --dump-at 1 --dump-dir /sys/velmar-shots --keys esc@2");
    EXPECT_EQ(denied.status, 1);
    // Creating a folder in /sys is refused, but the reason can differ with the user and the
    // system, so either wording passes.
    EXPECT_TRUE(std::regex_match(denied.err, std::regex("demo: /sys/velmar-shots: cannot create the folder: "
                                                        "(Operation not permitted|Permission denied)\n")))
        << denied.err;
    EXPECT_FALSE(fs::exists(dir / "sync.txt")) << "the show did not start";
    // Root can write in spite of the permission bits, so this case makes sense for other users
    // only.
    if (geteuid() != 0) {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const run_result locked = run("--headless --fps 60 --dump-at 1 --dump-dir locked --keys esc@2");
        EXPECT_EQ(locked.status, 1);
        EXPECT_EQ(locked.err, "demo: locked: cannot write in the folder: Permission denied\n");
        // The checks above are EXPECTs, which go on after a failure, so the permissions are put
        // back in any case before TearDown removes the tree.
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

TEST_F(DemoEntryTest, StartPastTheShowSaysWhereItBeginsWithVerbose)
{
    // The same run twice, with --verbose as the only difference: the note on where the run begins
    // is information, not an error, and must not appear by default.
    const run_result quiet = run("--headless --fps 60 --start 280 --keys esc@280.2", "", PLACEHOLDER);
    EXPECT_EQ(quiet.err, "");
    const run_result verbose = run("--headless --fps 60 --start 280 --keys esc@280.2 --verbose", "", PLACEHOLDER);
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("placeholder_demo: --start 280: the run begins in part three, past the end of the "
                               "show\n"),
              std::string::npos)
        << verbose.err;
}

TEST_F(DemoEntryTest, BadUsageIsStatusTwo)
{
    // An option without its value, a key without a time, values out of range or not a number, and
    // a stray word. All give status 2, which sets them apart from the status 1 of a run that was
    // asked for properly and failed.
    for (const char* args : {"--fps", "--keys esc", "--scale 0", "now", "--start -1", "--start soon", "--start"}) {
        const run_result r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Try 'demo --help'"), std::string::npos) << args << ": " << r.err;
    }
    // Help that was asked for is no error: it goes to standard output and ends with 0.
    const run_result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--keys LIST"), std::string::npos);
}

} // namespace
