// The window backend, driven through SDL's dummy video driver (no real window),
// and its failure when there is no display at all.
#include "platform/ptc.h"
#include "platform/system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

void use_window_backend(const char* driver)
{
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
        FAIL() << "opened without a display";
    } catch (const ptc::DynamicError& e) {
        EXPECT_EQ(e.error_object().kind, ptc::error_kind::open_failed);
        EXPECT_EQ(e.error_object().message, "no display available (use --headless)");
    }
}

TEST(PtcSdlTest, DummyWindowShowsFramesAndCloses)
{
    use_window_backend("dummy");
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    ptc::surface surface(512, 384, FORMAT);
    static_cast<uint32_t*>(surface.lock())[1000] = 0xFF00FF;
    surface.unlock();
    surface.copy(console);
    console.update();
    console.update();
    EXPECT_FALSE(console.key());
    console.close();
    EXPECT_THROW(console.update(), ptc::DynamicError);
}

TEST(PtcSdlTest, CloseButtonIsEscapeAndKeysAreMapped)
{
    use_window_backend("dummy");
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);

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

    ASSERT_TRUE(console.key());
    EXPECT_EQ(console.read().code, 32);
    EXPECT_EQ(console.read().code, 'A');
    EXPECT_EQ(console.read().code, 27);
    EXPECT_FALSE(console.key());
    console.close();
}

} // namespace
