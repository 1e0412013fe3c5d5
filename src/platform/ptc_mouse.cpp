/*
 * Turns the SDL mouse position into a pixel of the console's image. The position passes from
 * window coordinates to drawable pixels, then through the viewport's destination rectangle back to
 * the source picture. Where a step cannot be done, the state is returned as filled so far, with
 * `inside` still false.
 */
#include "platform/ptc_mouse.h"

#include <SDL.h>

namespace ptc {

// With a 320-wide console shown 1280 wide, an offset of 640 gives 640 * 320 / 1280 = 160, and the
// last offset, 1279, gives 319. On false, x and y are left untouched.
bool mouse_console_point(const viewport& v, int width, int height, int px, int py, int* x, int* y)
{
    // The backend shows the viewport's part of a 512 x 384 canvas, and a console
    // of any other size whole, into the same destination rectangle.
    viewport_rect src = v.src;
    if (width != VIEWPORT_CANVAS_WIDTH || height != VIEWPORT_CANVAS_HEIGHT)
        src = {0, 0, width, height};
    if (v.dst.w <= 0 || v.dst.h <= 0 || px < v.dst.x || py < v.dst.y || px >= v.dst.x + v.dst.w ||
        py >= v.dst.y + v.dst.h)
        return false;
    *x = src.x + static_cast<int>(int64_t{px - v.dst.x} * src.w / v.dst.w);
    *y = src.y + static_cast<int>(int64_t{py - v.dst.y} * src.h / v.dst.h);
    return true;
}

mouse_state mouse(const console& c)
{
    mouse_state m{};
    if (get_console_options().headless || SDL_WasInit(SDL_INIT_VIDEO) == 0 || c.width() <= 0)
        return m;
    // Null when the pointer is over none of this program's windows.
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window)
        return m;
    int wx = 0, wy = 0;
    const Uint32 buttons = SDL_GetMouseState(&wx, &wy);
    // Buttons are set before the position is known, so they count even outside the picture.
    m.left = (buttons & SDL_BUTTON_LMASK) != 0;
    m.right = (buttons & SDL_BUTTON_RMASK) != 0;
    // Window coordinates to drawable pixels (they differ on HiDPI screens).
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer || SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0 || win_w <= 0 || win_h <= 0)
        return m;
    // A window 800 wide with 1600 drawable pixels turns 300 into 600.
    const int px = static_cast<int>(int64_t{wx} * out_w / win_w);
    const int py = static_cast<int>(int64_t{wy} * out_h / win_h);
    const viewport v = viewport_fit(out_w, out_h,
                                    get_console_options().fullscreen ? viewport_mode::fullscreen
                                                                     : viewport_mode::window);
    m.inside = mouse_console_point(v, c.width(), c.height(), px, py, &m.x, &m.y);
    return m;
}

} // namespace ptc
