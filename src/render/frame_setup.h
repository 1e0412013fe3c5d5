// The renderer set up for drawing whole frames, as the show draws its scene:
// one call in place of the context, clip rectangle, screen window and depth
// range set one by one.
//
// Usage: render_init_modes(), load the scene (meshes take their render slot
// from the mode table), then render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT)
// before the first draw.
#pragma once

// The context for a width x height target (render_init), the line clippers'
// rectangle from column 1 to width and row 0 to height, the screen window a
// hundredth of a pixel inside the target's far edges (from x = 1 and y = 0.01),
// and the depth range from z = -0.000001 to z = -2000000 (camera space, in
// front is negative). Returns render_init's result: 0, or -1 when the sizes are
// not positive or the depth buffer cannot be had.
int render_setup_frame(int width, int height);
