// The scene draw's entry for polygons it has proved wholly inside the screen
// window, kept out of the library's interface: it trusts that proof and would
// draw out of bounds without it.
#pragma once
#include "render/polygon.h"

#include <cstdint>

// render_draw_poly for a polygon whose `count` vertices all pass
// poly_values_in_range and every edge of a screen window whose `single` holds
// (screen_window_keeps gives 15 for each): the screen clip would leave it as
// it is, so its tests are not made. The same pixels, depths and clip state
// afterwards as render_draw_poly; for any other polygon the result is undefined.
void render_draw_poly_inside(uint32_t* pixels, render_polygon* poly, int slot);
