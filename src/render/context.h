// The render context: one process-wide record of the viewport, its depth buffer
// and the integer clip rectangle of the line clippers. Every drawing call reads it
// directly; render_init sets it up once before the first draw.
//
// Targets and the depth buffer are row by row with a stride of exactly `width`.
// Depth words hold camera-space z (negative in front, larger = nearer) in 24.8
// fixed point; ZBUFFER_EMPTY marks a pixel nothing has been drawn to yet.
#pragma once
#include <cstdint>

constexpr int32_t ZBUFFER_EMPTY = INT32_MIN; // 0x80000000

struct render_context {
    int32_t width;
    int32_t height;
    int32_t half_width;  // width / 2, added to projected x by the scene
    int32_t half_height; // height / 2, added to projected y
    int32_t pixel_count; // width * height
    int32_t* zbuffer;    // pixel_count words
    int32_t clip_left;   // inclusive clip rectangle of the outcodes and clipped lines
    int32_t clip_right;
    int32_t clip_top;
    int32_t clip_bottom;
    // The warning for a textured polygon without its texture was printed (once
    // per context; render_init starts a new one).
    bool texture_warned;
};

extern render_context render_ctx;

// Stores the sizes and allocates the depth buffer (contents undefined until
// zbuffer_clear). Returns 0, or -1 when the sizes are not positive or the
// buffer cannot be had (the context then keeps zero sizes, so nothing draws).
int render_init(int width, int height);
// Every depth word becomes ZBUFFER_EMPTY.
void zbuffer_clear();
// Note the argument order: left, right, bottom, top.
void render_set_clip_rect(int left, int right, int bottom, int top);

// Outcode bits: 1 above top, 2 below bottom, 4 left of left, 8 right of right.
// The rectangle is inclusive on all four sides.
constexpr int OUTCODE_TOP = 1;
constexpr int OUTCODE_BOTTOM = 2;
constexpr int OUTCODE_LEFT = 4;
constexpr int OUTCODE_RIGHT = 8;
// Outcode bits of (x, y) against render_ctx's clip rectangle.
int clip_outcode(int x, int y);
// The same with the integer bounds converted to float.
int clip_outcode_f(float x, float y);
