// Where the console's canvas goes in a window: pure arithmetic, all sizes in
// real (drawable) pixels, so HiDPI screens are measured as they are.
//
// Window: the whole 512 x 384 canvas, scaled by the largest whole factor that
// fits, centred with black bars; an output smaller than the canvas gets the
// largest aspect-kept size that fits instead (factor 0).
// Full screen: only the picture rows 48..335 (512 x 288) are fitted the same
// way, so a 16:9 screen is not boxed around the 4:3 canvas.
#pragma once

struct viewport_rect {
    int x, y, w, h;
};

struct viewport {
    viewport_rect src; // part of the canvas shown
    viewport_rect dst; // where it lands in the output
    int factor;        // whole scale factor, 0 when scaled down to fit
};

enum class viewport_mode { window, fullscreen };

constexpr int VIEWPORT_CANVAS_WIDTH = 512;
constexpr int VIEWPORT_CANVAS_HEIGHT = 384;
constexpr int VIEWPORT_PICTURE_TOP = 48;
constexpr int VIEWPORT_PICTURE_HEIGHT = 288;

// Where the canvas goes in an output of out_w x out_h drawable pixels.
viewport viewport_fit(int out_w, int out_h, viewport_mode mode);

// The largest whole factor k >= 1 with k * 512 x k * 384 inside avail_w x avail_h.
int viewport_window_factor(int avail_w, int avail_h);
