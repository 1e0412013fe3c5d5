// The window backend: an SDL2 window with a streaming texture of the canvas,
// scaled sharply (nearest neighbour) by a whole factor, aspect kept with black bars.
#include "platform/ptc_backend.h"
#include "platform/viewport.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ptc {

namespace {

constexpr const char* NO_DISPLAY = "no display available (use --headless)";

std::string last_driver;

// SDL tries Wayland first; without a compositor the Wayland client library
// writes its own complaint on standard error. The layer reports the failure
// itself, so that one is kept quiet.
int init_video()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0')
        return SDL_InitSubSystem(SDL_INIT_VIDEO);
    std::fflush(stderr);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null_fd >= 0)
        dup2(null_fd, STDERR_FILENO);
    const int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (saved >= 0 && null_fd >= 0)
        dup2(saved, STDERR_FILENO);
    if (null_fd >= 0)
        close(null_fd);
    if (saved >= 0)
        close(saved);
    return status;
}

// Starts SDL's video and keeps the driver's name; false when there is no
// display to show a window on (video then stays down).
bool start_video()
{
    last_driver.clear();
    if (init_video() != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    last_driver = driver != nullptr ? driver : "";
    if (!video_driver_shows(driver, std::getenv("SDL_VIDEODRIVER"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// Height left for the title bar and frame when the window manager will not say.
constexpr int DECORATION_ALLOWANCE = 64;

class sdl_backend final : public console_backend {
public:
    ~sdl_backend() override { release(); }

    void open(const char* title, int width, int height, const console_options& options) override
    {
        if (!start_video())
            raise(error_kind::open_failed, NO_DISPLAY);
        video_ = true;
        fullscreen_ = options.fullscreen;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // nearest neighbour

        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        if (fullscreen_)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (window_ == nullptr)
            fail("cannot open the window");

        // Vsync first when wanted; a driver that refuses it gets a plain renderer,
        // and the software renderer is the last resort.
        const Uint32 tries[] = {options.vsync ? Uint32(SDL_RENDERER_PRESENTVSYNC) : Uint32(0), 0,
                                SDL_RENDERER_SOFTWARE};
        for (Uint32 f : tries) {
            renderer_ = SDL_CreateRenderer(window_, -1, f);
            if (renderer_ != nullptr)
                break;
        }
        if (renderer_ == nullptr)
            fail("cannot make a renderer for the window");

        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture_ == nullptr)
            fail("cannot make the window's texture");
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE); // the top byte is not alpha here

        if (fullscreen_)
            SDL_ShowCursor(SDL_DISABLE);
        else
            size_window(width, height, options.scale);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }

    void close() override { release(); }

    void present(const uint32_t* pixels, int width, int height) override
    {
        SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        const viewport v = viewport_fit(out_w, out_h, fullscreen_ ? viewport_mode::fullscreen : viewport_mode::window);
        // The canvas size is fixed by the viewport arithmetic; a console of another
        // size is shown whole, scaled to the same destination.
        SDL_Rect src = {v.src.x, v.src.y, v.src.w, v.src.h};
        if (width != VIEWPORT_CANVAS_WIDTH || height != VIEWPORT_CANVAS_HEIGHT)
            src = {0, 0, width, height};
        const SDL_Rect dst = {v.dst.x, v.dst.y, v.dst.w, v.dst.h};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, &src, &dst);
        SDL_RenderPresent(renderer_);
    }

    void pump(std::deque<ptc::key>& keys) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                // The close button (and an interrupt) acts as escape.
                keys.push_back(ptc::key{KEY_ESCAPE, false, false, false});
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                const int code = key_code(e.key.keysym.sym);
                if (code != 0) {
                    const Uint16 mod = e.key.keysym.mod;
                    keys.push_back(ptc::key{code, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0,
                                            (mod & KMOD_CTRL) != 0});
                }
            }
        }
    }

private:
    // Codes as the demo knows them: escape 27, space 32, letters upper case,
    // other printable keys as their character; modifier keys alone give no key.
    static int key_code(SDL_Keycode sym)
    {
        switch (sym) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_MODE:
            return 0;
        // The keys the frame and the authoring keys look at by name.
        case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
        case SDLK_PAGEUP: return KEY_PAGE_UP;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_F1: return KEY_F1;
        default:
            break;
        }
        if (sym >= 'a' && sym <= 'z')
            return sym - 'a' + 'A';
        if (sym > 0 && sym < 128)
            return sym;
        return 0x100 + (sym & 0xFF); // some other key: a code of its own, above ASCII
    }

    // Makes the window the canvas times the largest whole factor that fits the
    // screen, measured in real pixels; an asked factor that does not fit is
    // brought down to that one, with one line saying so.
    void size_window(int width, int height, int scale)
    {
        int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
        SDL_GetWindowSize(window_, &win_w, &win_h);
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        // Real pixels per window unit (2 on a HiDPI screen that scales by two).
        const double density = win_w > 0 && out_w > 0 ? static_cast<double>(out_w) / win_w : 1.0;
        SDL_Rect usable;
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
            usable = {0, 0, width, height};
        int top = 0, left = 0, bottom = 0, right = 0;
        // A hidden window often has no frame yet and reports none.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top == 0)
            top = DECORATION_ALLOWANCE;
        const int avail_w = static_cast<int>((usable.w - left - right) * density);
        const int avail_h = static_cast<int>((usable.h - top - bottom) * density);
        const int fit = viewport_window_factor(avail_w, avail_h);
        int k = scale > 0 ? scale : fit;
        if (k > fit) {
            report(error{error_kind::failure, "window scale " + std::to_string(scale) + " does not fit the screen (" +
                                                   std::to_string(usable.w) + " x " + std::to_string(usable.h) +
                                                   "): using " + std::to_string(fit)});
            k = fit;
        }
        const int w = std::max(1, static_cast<int>(width * k / density));
        const int h = std::max(1, static_cast<int>(height * k / density));
        SDL_SetWindowSize(window_, w, h);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    [[noreturn]] void fail(const char* what)
    {
        std::string message = std::string(what) + ": " + SDL_GetError();
        release();
        raise(error_kind::open_failed, message);
    }

    void release()
    {
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (video_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            video_ = false;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool video_ = false;
    bool fullscreen_ = false;
};

} // namespace

std::unique_ptr<console_backend> make_sdl_backend() { return std::make_unique<sdl_backend>(); }

bool video_driver_shows(const char* driver, const char* asked)
{
    if (driver == nullptr || *driver == '\0')
        return false;
    if (asked != nullptr && *asked != '\0')
        return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

const std::string& chosen_video_driver() { return last_driver; }

bool display_available(std::string& why)
{
    if (!start_video()) {
        why = NO_DISPLAY;
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

} // namespace ptc
