/*
 * Picks the canvas rows to show and centres the largest fitting rectangle for them, using a whole
 * factor when one fits and an aspect-kept, truncated size otherwise.
 */
#include "platform/viewport.h"

#include <algorithm>

viewport viewport_fit(int out_w, int out_h, viewport_mode mode)
{
    viewport v;
    if (mode == viewport_mode::fullscreen)
        v.src = {0, VIEWPORT_PICTURE_TOP, VIEWPORT_CANVAS_WIDTH, VIEWPORT_PICTURE_HEIGHT};
    else
        v.src = {0, 0, VIEWPORT_CANVAS_WIDTH, VIEWPORT_CANVAS_HEIGHT};
    v.factor = 0;
    if (out_w <= 0 || out_h <= 0) {
        v.dst = {0, 0, 0, 0};
        return v;
    }
    const int sw = v.src.w, sh = v.src.h;
    int w, h;
    // The tighter axis decides: windowed 1920 x 1080 gives min(3, 2) = 2, so 1024 x 768 at (448,
    // 156).
    const int k = std::min(out_w / sw, out_h / sh);
    if (k >= 1) {
        v.factor = k;
        w = sw * k;
        h = sh * k;
    } else if (static_cast<long long>(out_w) * sh <= static_cast<long long>(out_h) * sw) {
        // Narrower than the canvas's aspect: full width, bars above and below.
        w = out_w;
        h = static_cast<int>(static_cast<long long>(out_w) * sh / sw);
    } else {
        h = out_h;
        w = static_cast<int>(static_cast<long long>(out_h) * sw / sh);
    }
    v.dst = {(out_w - w) / 2, (out_h - h) / 2, w, h};
    return v;
}

int viewport_window_factor(int avail_w, int avail_h)
{
    const int k = std::min(avail_w / VIEWPORT_CANVAS_WIDTH, avail_h / VIEWPORT_CANVAS_HEIGHT);
    // An area smaller than the canvas still gives 1, so the result may not fit.
    return std::max(k, 1);
}
