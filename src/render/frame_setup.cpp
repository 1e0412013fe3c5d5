/*
 * Fits the renderer's clipping to a new target size; the clip calls run even when render_init
 * fails, and its status is returned last.
 */
#include "render/frame_setup.h"

#include "math/vector3d.h"
#include "render/clip.h"
#include "render/context.h"

int render_setup_frame(int width, int height)
{
    const int status = render_init(width, height);
    render_set_clip_rect(1, width, height, 0);
    // The screen window's far corners sit a hundredth inside the frame.
    const float right = static_cast<float>(width - 0.01);
    // A height of 480 gives 479.99, which truncates to 479, the last row.
    const float bottom = static_cast<float>(height - 0.01);
    const vector3d top_left(1, 0.01f, 0), top_right(right, 0.01f, 0);
    const vector3d bottom_right(right, bottom, 0), bottom_left(1, bottom, 0);
    render_set_screen_clip(&top_left, &top_right, &bottom_right, &bottom_left);
    const vector3d near_point(0, 0, -0.000001f), far_point(0, 0, -2000000);
    render_set_depth_clip(&near_point, &far_point);
    return status;
}
