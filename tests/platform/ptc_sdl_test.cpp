// The window backend, driven through SDL's dummy video driver (no real window),
// and its failure when there is no display at all.
#include "platform/ptc.h"
#include "platform/system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

// Sets up what console.open() will see, so it has to run before the open. Both display variables
// are removed so that a desktop on the test machine can't change the result. The options start
// from their defaults and are shared by the whole process, so they stay in force until another
// call replaces them.
void use_window_backend(const char* driver)
{
    // The last argument 1 overwrites a value already in the environment; with 0 a driver exported
    // by the caller would win.
    setenv("SDL_VIDEODRIVER", driver, 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ptc::console_options o;
    o.headless = false;
    ptc::set_console_options(o);
}

TEST(PtcSdlTest, NoDisplayRaisesOpenFailedWithAClearMessage)
{
    use_window_backend("x11");
    ptc::console console;
    try {
        console.open(".", 512, 384, FORMAT, 0);
        // FAIL returns from the test after recording the failure, so an open that succeeds can't
        // pass just because the catch block was skipped.
        FAIL() << "opened without a display";
    } catch (const ptc::DynamicError& e) {
        EXPECT_EQ(e.error_object().kind, ptc::error_kind::open_failed);
        EXPECT_EQ(e.error_object().message, "no display available (use --headless)");
    }
}

// The user has chosen no video driver and there is no display: whatever SDL
// falls back to by itself, the console has no display.
TEST(PtcSdlTest, NoDisplayAndNoChosenDriverIsNoDisplay)
{
    // Unlike use_window_backend, this leaves the driver variable unset, so SDL makes its own
    // choice.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ptc::console_options o;
    o.headless = false;
    ptc::set_console_options(o);
    ptc::console console;
    try {
        console.open(".", 512, 384, FORMAT, 0);
        FAIL() << "opened a window on SDL's '" << ptc::chosen_video_driver() << "' driver";
    } catch (const ptc::DynamicError& e) {
        EXPECT_EQ(e.error_object().kind, ptc::error_kind::open_failed);
        EXPECT_EQ(e.error_object().message, "no display available (use --headless)");
    }
    // Which fallback SDL ends on may differ between machines, so no driver at all, "offscreen" and
    // "dummy" are all accepted. The driver's name is streamed to show what was picked when the
    // check fails.
    const std::string& driver = ptc::chosen_video_driver();
    EXPECT_TRUE(driver.empty() || driver == "offscreen" || driver == "dummy") << driver;
    std::string why;
    // The query has to agree with the failed open, down to the same text in its out parameter.
    EXPECT_FALSE(ptc::display_available(why));
    EXPECT_EQ(why, "no display available (use --headless)");
}

// A real driver such as x11 counts whatever was asked for. "offscreen" and "dummy" count only when
// asked for by that name: dummy with an empty request is false, dummy with "dummy" is true. No
// driver, null or empty, shows nothing, even when x11 was asked for. An empty request gives the
// same answer as a null one.
TEST(PtcSdlTest, FallbackDriversAreADisplayOnlyWhenChosen)
{
    struct row {
        const char* driver;
        const char* asked;
        bool shows;
    };
    const row rows[] = {
        {"x11", nullptr, true},          {"wayland", "", true},      {"kmsdrm", nullptr, true},
        {"offscreen", nullptr, false},   {"dummy", nullptr, false},  {"dummy", "", false},
        {"offscreen", "offscreen", true}, {"dummy", "dummy", true},  {"", nullptr, false},
        {nullptr, "x11", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(ptc::video_driver_shows(r.driver, r.asked), r.shows)
            << (r.driver ? r.driver : "(none)") << " asked " << (r.asked ? r.asked : "(unset)");
}

// SDL's dummy screen is 1024 x 768: with room for a title bar only factor 1 fits.
TEST(PtcSdlTest, ScaleThatDoesNotFitTheScreenIsBroughtDownWithOneLine)
{
    // Factor 3 needs 1536 x 1152, which is larger than the screen. Factor 2 needs exactly 1024 x
    // 768 and leaves no row for the title bar, so the open falls to 1. Asking for 1 fits at once
    // and must print nothing.
    for (int scale : {1, 3}) {
        use_window_backend("dummy");
        // The options are read back after use_window_backend and only the scale is changed, so
        // headless = false is kept.
        ptc::console_options o = ptc::get_console_options();
        o.scale = scale;
        ptc::set_console_options(o);
        ptc::console console;
        ::testing::internal::CaptureStderr();
        console.open(".", 512, 384, FORMAT, 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, scale == 1 ? "" : std::string(program_invocation_short_name) +
                                             ": window scale 3 does not fit the screen (1024 x 768): using 1\n");
        console.close();
    }
    // Puts the defaults back, so that scale 3 doesn't reach a test that runs later in the same
    // process.
    ptc::set_console_options(ptc::console_options{});
}

TEST(PtcSdlTest, DummyWindowShowsFramesAndCloses)
{
    use_window_backend("dummy");
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    ptc::surface surface(512, 384, FORMAT);
    // With rows of 512 pixels, index 1000 is row 1, column 488. The cast to uint32_t relies on
    // FORMAT being 32 bits a pixel.
    static_cast<uint32_t*>(surface.lock())[1000] = 0xFF00FF;
    surface.unlock();
    surface.copy(console);
    console.update();
    // The second update has no new copy before it: showing the same frame again must work too.
    console.update();
    EXPECT_FALSE(console.key());
    console.close();
    // After close() an update must raise an error, not pass silently.
    EXPECT_THROW(console.update(), ptc::DynamicError);
}

// Events are pushed after the open and come out in the order they went in. Eleven go in and nine
// keys come out: the lone modifier and the auto-repeat are dropped, and the quit event arrives as
// Escape in its place between 'A' and Page Down.
TEST(PtcSdlTest, CloseButtonIsEscapeAndKeysAreMapped)
{
    use_window_backend("dummy");
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);

    // One event is reused with a field changed between pushes; this works because SDL_PushEvent
    // copies it into the queue.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LSHIFT; // a modifier alone is no key
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
    e.key.repeat = 1; // auto-repeat of a held key is not a new press
    SDL_PushEvent(&e);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    // The keys the frame and the authoring controls know by name.
    for (SDL_Keycode sym : {SDLK_PAGEDOWN, SDLK_PAGEUP, SDLK_HOME, SDLK_LEFT, SDLK_RIGHT, SDLK_F1}) {
        // A fresh event for each key, because e still has its repeat flag set and would be
        // dropped.
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = sym;
        SDL_PushEvent(&k);
    }

    ASSERT_TRUE(console.key());
    // Space is 32, the lower-case SDLK_a is reported as upper-case 'A', and 27 is the Escape made
    // from the quit event.
    EXPECT_EQ(console.read().code, 32);
    EXPECT_EQ(console.read().code, 'A');
    EXPECT_EQ(console.read().code, 27);
    for (int code : {ptc::KEY_PAGE_DOWN, ptc::KEY_PAGE_UP, ptc::KEY_HOME, ptc::KEY_LEFT, ptc::KEY_RIGHT, ptc::KEY_F1})
        EXPECT_EQ(console.read().code, code);
    // An empty queue here proves that the modifier and the repeat left nothing behind.
    EXPECT_FALSE(console.key());
    console.close();
}

} // namespace
