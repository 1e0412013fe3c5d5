/*
 * Sets up the shared render_ctx, empties its depth buffer and sorts points against its clip
 * rectangle. render_init has to succeed before zbuffer_clear has anything to fill. The clip
 * rectangle is separate state: render_init leaves it alone, and both outcode functions read what
 * render_set_clip_rect stored last.
 */
#include "render/context.h"

#include <cstdlib>
#include <cwchar>

render_context render_ctx = {};

int render_init(int width, int height)
{
    // The product is taken in 64 bits: in 32, 65536 x 65536 could wrap to 0 and pass.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > INT32_MAX)
        return -1;
    int32_t count = width * height;
    // Allocated before any field changes, so a failed call leaves the earlier sizes and buffer
    // matched.
    int32_t* zb = static_cast<int32_t*>(std::malloc(static_cast<size_t>(count) * sizeof(int32_t)));
    if (!zb)
        return -1;
    render_ctx.width = width;
    render_ctx.height = height;
    render_ctx.half_width = width / 2;
    render_ctx.half_height = height / 2;
    render_ctx.pixel_count = count;
    std::free(render_ctx.zbuffer); // a second call replaces the buffer
    render_ctx.zbuffer = zb;
    render_ctx.texture_warned = false;
    return 0;
}

void zbuffer_clear()
{
    int32_t* zb = render_ctx.zbuffer;
    if (!zb)
        return;
    const int32_t n = render_ctx.pixel_count;
    if constexpr (sizeof(wchar_t) == sizeof(int32_t)) {
        // The C library's fill of 32-bit words (a frame's depth buffer in
        // about the time of a memset, well under half that of a plain loop).
        std::wmemset(reinterpret_cast<wchar_t*>(zb), static_cast<wchar_t>(ZBUFFER_EMPTY), static_cast<size_t>(n));
    } else {
        for (int32_t i = 0; i < n; ++i)
            zb[i] = ZBUFFER_EMPTY;
    }
}

void render_set_clip_rect(int left, int right, int bottom, int top)
{
    render_ctx.clip_left = left;
    render_ctx.clip_right = right;
    render_ctx.clip_bottom = bottom;
    render_ctx.clip_top = top;
}

int clip_outcode(int x, int y)
{
    // With a rectangle of 0..511 by 0..383, (-1, 400) gives 2 | 4 = 6 and (511, 383) gives 0.
    int code = 0;
    if (y < render_ctx.clip_top)
        code = OUTCODE_TOP;
    else if (y > render_ctx.clip_bottom)
        code = OUTCODE_BOTTOM;
    if (x < render_ctx.clip_left)
        return code | OUTCODE_LEFT;
    if (x > render_ctx.clip_right)
        return code | OUTCODE_RIGHT;
    return code;
}

int clip_outcode_f(float x, float y)
{
    // The point is not rounded: x = 511.5 is already right of 511. A NaN coordinate fails both its
    // comparisons and adds no bit.
    int code = 0;
    if (y < static_cast<float>(render_ctx.clip_top))
        code = OUTCODE_TOP;
    else if (y > static_cast<float>(render_ctx.clip_bottom))
        code = OUTCODE_BOTTOM;
    if (x < static_cast<float>(render_ctx.clip_left))
        return code | OUTCODE_LEFT;
    if (x > static_cast<float>(render_ctx.clip_right))
        return code | OUTCODE_RIGHT;
    return code;
}
