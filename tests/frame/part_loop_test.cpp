// The frame skeleton on the headless console with the virtual clock.
#include "frame/demo_clock.h"
#include "frame/demo_options.h"
#include "frame/frame_script.h"
#include "frame/part_loop.h"
#include "frame/time_marks.h"
#include "platform/ptc.h"
#include "platform/system.h"
#include "support/headless_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const ptc::format FORMAT = headless_loop::FORMAT;

// What the frame function saw, and what it may do while a frame is drawn.
std::vector<float> drawn_times;
// Empty means no hook. A test sets it to act in the middle of a frame, mostly to push a key that
// the loop then reads after that frame.
std::function<void(part_state&, float)> while_drawing;

// Stands in for a real part's drawing. It notes the time first, then fills the work texture with
// one known colour that the image checks look for, and runs the hook last.
void recording_draw(part_state& state, float t)
{
    drawn_times.push_back(t);
    gtex_fill(state.work, 0x336699);
    if (while_drawing)
        while_drawing(state, t);
}

// Fixture for the loop tests. GoogleTest builds a new object for each test, so io starts without
// script or observer every time; the clock values, marks and recordings are globals and have to be
// reset by hand in SetUp.
struct PartLoopTest : headless_loop {
    frame_io io{console, surface, nullptr, nullptr};

    void SetUp() override
    {
        headless_loop::SetUp();
        drawn_times.clear();
        // Hooks often capture the locals of their test by reference, so one left from an earlier
        // test must not be called again.
        while_drawing = nullptr;
        demo_time = previous_time = frame_delta = 0;
        frame_count = 0;
        time_mark_count = 0;
    }
    // Sets the rate before the timer starts, so time runs from zero in steps of 1/fps: at 10, the
    // frames fall on 0, 0.1, 0.2 and so on, however long drawing takes.
    void start_clock(double fps)
    {
        system_set_virtual_fps(fps);
        timer_start();
    }
};

TEST_F(PartLoopTest, EndsOnTheFirstFrameAtOrPastTheEndTime)
{
    start_clock(100);
    // Frame n is drawn at n/100 s. The end falls on n = 14749, which is not drawn, so frames 0 to
    // 14748 make 14749.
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
    // Exact comparison works because the expected value is a single division, rounded once to
    // float; a running sum of 0.1f would drift away from it.
    for (size_t i = 0; i < drawn_times.size(); ++i)
        EXPECT_EQ(drawn_times[i], static_cast<float>(i / 10.0));
}

TEST_F(PartLoopTest, KeyPendingAtTheTopEndsThePartAndStaysPending)
{
    start_clock(60);
    console.push_key({SCRIPT_NEXT_KEY, false, false, false});
    const part p{"p", 10.0, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    EXPECT_TRUE(drawn_times.empty());
    EXPECT_TRUE(console.key());
    // The check at the top left the key in the queue, so a second run ends on the same key without
    // drawing.
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part) << "the next part meets it too";
    EXPECT_TRUE(drawn_times.empty());
}

// Covers space and a stray letter only. Page Down and N do end a timed part when read after a
// frame, as the next test shows.
TEST_F(PartLoopTest, KeysPressedWhileDrawingAreDrainedAndNeverSkipAPart)
{
    start_clock(10);
    while_drawing = [&](part_state&, float t) {
        // The equality is exact: both sides are the float nearest to 0.2, so the hook fires in one
        // frame only.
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

// Keys a viewer presses, in a timed part and in a part that runs until a key:
// pressed while the frame at 0.3 s is drawn (read by its drain) or pending at
// the top of the loop before the first frame.
struct key_case {
    const char* name;
    int code;
    // Chooses between a part without an end time and one that ends at 1.0 s; the same key can act
    // differently in the two, as 'X' does.
    bool until_key;
    bool moves_on;
};

TEST_F(PartLoopTest, WhichKeysMoveOnToTheNextPart)
{
    const key_case cases[] = {
        {"Page Down, timed", ptc::KEY_PAGE_DOWN, false, true},
        {"N, timed", 'N', false, true},
        {"Page Down, until a key", ptc::KEY_PAGE_DOWN, true, true},
        {"N, until a key", 'N', true, true},
        {"stray letter, timed", 'X', false, false},
        {"stray letter, until a key", 'X', true, true},
        {"digit, until a key", '7', true, true},
        {"space, timed", ptc::KEY_SPACE, false, false},
        {"space, until a key", ptc::KEY_SPACE, true, false},
    };
    // These keys must not move on in either kind of part, so they are exceptions to the rule that
    // other keys end a part that waits for one.
    const int authoring[] = {'P', ptc::KEY_LEFT, ptc::KEY_RIGHT, ptc::KEY_PAGE_UP, ptc::KEY_HOME, ptc::KEY_F1};
    std::vector<key_case> all(std::begin(cases), std::end(cases));
    for (int code : authoring)
        for (bool until_key : {false, true})
            all.push_back({"authoring key", code, until_key, false});
    for (const key_case& c : all) {
        // Each of the 21 cases runs twice, with the key pressed while drawing and pending at the
        // top. SetUp runs once for all 42 runs, so the loop resets the globals itself.
        for (bool at_top : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code) + (at_top ? " at the top" : " while drawing"));
            drawn_times.clear();
            time_mark_count = 0;
            demo_time = previous_time = frame_delta = 0;
            start_clock(10);
            if (at_top)
                console.push_key({c.code, false, false, false});
            while_drawing = [&](part_state&, float t) {
                if (!at_top && t == 0.3f)
                    console.push_key({c.code, false, false, false});
            };
            // A part that runs until a key is ended by escape at 0.6 s when the key does not move on.
            frame_script script = script_prepare({{ptc::KEY_ESCAPE, 0.6, false}}, {}, ".");
            io.script = c.until_key ? &script : nullptr;
            const part p{"p", c.until_key ? PART_UNTIL_KEY : 1.0, recording_draw, part_entry::none, false};
            const part_exit exit = part_run(p, state, io);
            // The script lives only for this pass of the loop, so the pointer to it is dropped
            // before it goes.
            io.script = nullptr;
            if (c.moves_on) {
                EXPECT_EQ(exit, part_exit::next_part);
                // A key at the top ends the part before its first frame. One pressed at 0.3 is
                // read after that frame, so 0, 0.1, 0.2 and 0.3 were drawn.
                EXPECT_EQ(drawn_times.size(), at_top ? 0u : 4u);
            } else {
                EXPECT_EQ(exit, c.until_key ? part_exit::quit : part_exit::next_part);
                // The escape due at 0.6 is read after the frame at 0.6, the seventh; a timed part
                // runs its full ten frames to 1.0 s.
                EXPECT_EQ(drawn_times.size(), c.until_key ? 7u : 10u) << "the key cut the part short";
                EXPECT_EQ(time_mark_count, c.code == ptc::KEY_SPACE ? 1 : 0);
            }
            // A viewer's key is taken from the queue even at the top of a timed part, unlike
            // SCRIPT_NEXT_KEY, which a timed part leaves pending.
            EXPECT_FALSE(console.key()) << "the key was read once";
        }
    }
}

// The same through the window backend: a Page Down from SDL's event queue,
// on SDL's dummy video driver (no real window).
TEST(PartLoopWindowTest, PageDownFromTheWindowMovesOnInATimedPart)
{
    // SDL reads this when its video starts, so it has to be set before the console opens.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ptc::console_options o;
    o.headless = false;
    ptc::set_console_options(o);
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    ptc::surface surface{512, 384, FORMAT};
    frame_io io{console, surface, nullptr, nullptr};
    // Without the fixture, the tables, textures, clock and hook are set up here and undone by hand
    // at the end.
    gtex_init_tables();
    part_state state{};
    gtex screen = gtex_create(512, 288, 0);
    state.screen = screen;
    state.work = gtex_create(512, 288, 0);
    drawn_times.clear();
    while_drawing = [](part_state&, float t) {
        if (t != 0.2f)
            return;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_PAGEDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_PAGEDOWN;
        // SDL copies the event into its queue, so a local one will do.
        SDL_PushEvent(&e);
    };
    system_set_virtual_fps(10);
    demo_time = previous_time = frame_delta = 0;
    timer_start();
    const part p{"p", 100.0, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(p, state, io), part_exit::next_part);
    // The frames at 0, 0.1 and 0.2; the end at 100 s is far off, so only the key can have ended
    // the part.
    EXPECT_EQ(drawn_times.size(), 3u);
    while_drawing = nullptr;
    console.close();
    // The virtual rate and the environment variable belong to the whole process and would
    // otherwise carry over into later tests.
    system_set_virtual_fps(0);
    gtex_release(screen);
    gtex_release(state.work);
    unsetenv("SDL_VIDEODRIVER");
}

TEST_F(PartLoopTest, EscapeQuitsAfterTheFrameItArrivedIn)
{
    start_clock(10);
    while_drawing = [&](part_state&, float t) {
        if (t == 0.3f) {
            console.push_key({ptc::KEY_SPACE, false, false, false});
            // Escape sits between two spaces: the one before it sets a mark, escape ends the run,
            // and the one behind it is not handled, hence one mark.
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
    // An end at 0.05 allows one frame: the next time is 0.1, already past it.
    const part p{"p", 0.05, recording_draw, part_entry::none, false};
    part_run(p, state, io);
    // A picture of 288 rows centred in 384 leaves 48 black rows above and below, so it spans rows
    // 48 to 335. Its own first and last rows are black too, and the drawn colour shows from 49 to
    // 334.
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
        {{ptc::KEY_SPACE, 0.5, false}, {ptc::KEY_SPACE, 0.25, false}, {SCRIPT_NEXT_KEY, 0.75, true}}, {}, ".");
    io.script = &script;
    // The part has no end time, so if the scripted "next" failed to arrive, nothing else here
    // would stop the loop.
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
    console.push_key(ptc::key{SCRIPT_NEXT_KEY, false, false, false});
    // The end at 100 s is far beyond the clock, which runs on from the first part, so only the
    // pending key can end this one.
    const part timed{"timed", 100, recording_draw, part_entry::none, false};
    EXPECT_EQ(part_run(timed, state, io), part_exit::next_part);
    EXPECT_TRUE(console.key());
}

std::vector<float> shown_times;
void record_shown(const ptc::console& console, float t)
{
    // Row 100 lies inside the picture, so the drawn colour there proves that the frame was
    // presented before the observer was called.
    EXPECT_EQ(console.image()[100 * 512], 0x336699u) << "called after the frame is on the console";
    shown_times.push_back(t);
}

TEST_F(PartLoopTest, ObserverSeesEveryShownFrame)
{
    start_clock(10);
    // SetUp does not clear this list, so the test does.
    shown_times.clear();
    io.on_shown = record_shown;
    const part p{"p", 0.5, recording_draw, part_entry::none, false};
    part_run(p, state, io);
    // Compares values and order: the observer gets the time each frame was drawn with, not the
    // newer time measured after it.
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
    // The error comes before the frame function is called, so a closed console costs no drawing.
    EXPECT_TRUE(drawn_times.empty());
}

} // namespace
