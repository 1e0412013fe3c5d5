// Render modes: each is an exact combination of mode flags with one entry
// function. Callers look the flags up once with render_find_mode and draw every
// polygon with render_draw_poly and the slot found.
// Set-up before the first draw: render_init (context.h), the clip planes (clip.h), then
// the slots.
#pragma once
#include "render/polygon.h"

#include <cstdint>

constexpr uint32_t RENDER_POINT = 0x001;
constexpr uint32_t RENDER_LINE = 0x002;
constexpr uint32_t RENDER_FLAT = 0x004;
constexpr uint32_t RENDER_GOURAUD = 0x008;      // always with RENDER_VERTEX_COLOR
constexpr uint32_t RENDER_TEXTURE = 0x010;
constexpr uint32_t RENDER_ZBUFFER = 0x020;
constexpr uint32_t RENDER_ALPHA = 0x040;
constexpr uint32_t RENDER_PERSPECTIVE = 0x080;  // always with RENDER_TEXTURE
constexpr uint32_t RENDER_ANTIALIAS = 0x100;
constexpr uint32_t RENDER_MODULATE = 0x200;     // texture x flat colour
constexpr uint32_t RENDER_VERTEX_COLOR = 0x400; // per-vertex colours (lit per vertex)

using render_entry = void (*)(uint32_t* pixels, render_polygon* poly);

struct render_mode {
    uint32_t flags;
    render_entry entry;
    // The same drawing for a polygon known to lie wholly inside the screen
    // window with every value in range: the scene draw's own fast path
    // (render/modes_inside.h), not for other callers.
    render_entry inside;
};

constexpr int RENDER_MODE_COUNT = 23;
// The slots in order; constant data, so it is ready before render_init_modes.
extern const render_mode render_mode_table[RENDER_MODE_COUNT];

// Kept for the start-up order; the table is built at compile time.
void render_init_modes();
// Searches slot 22 down to 0 for exactly these flags; 0 (points) when none matches.
int render_find_mode(uint32_t flags);
// Calls the slot's entry. The slot must come from render_find_mode.
void render_draw_poly(uint32_t* pixels, render_polygon* poly, int slot);

// Entry functions. Fill and line entries clip the polygon to the screen window
// in place, then draw it as a fan (vertex 0, i + 1, i + 2) or a closed outline.
// The textured entries draw nothing, unclipped, for a polygon without its
// texture and sizes, with one warning per render context (poly_set_texture).
void draw_points(uint32_t* pixels, render_polygon* poly);
// RENDER_POINT | RENDER_ANTIALIAS (0x101): anti-aliased points.
void draw_points_aa(uint32_t* pixels, render_polygon* poly);
// RENDER_LINE (0x002): the closed outline.
void draw_lines(uint32_t* pixels, render_polygon* poly);
// RENDER_LINE | RENDER_ANTIALIAS (0x102): the anti-aliased outline.
void draw_lines_aa(uint32_t* pixels, render_polygon* poly);
// RENDER_FLAT (0x004).
void draw_flat(uint32_t* pixels, render_polygon* poly);
// 0x024: flat, depth-tested.
void draw_flat_z(uint32_t* pixels, render_polygon* poly);
// 0x044: flat, blended by poly->alpha.
void draw_flat_alpha(uint32_t* pixels, render_polygon* poly);
// 0x064: flat, depth-tested, blended.
void draw_flat_z_alpha(uint32_t* pixels, render_polygon* poly);
// 0x408: Gouraud from the vertex colours.
void draw_gouraud(uint32_t* pixels, render_polygon* poly);
// 0x428: Gouraud, depth-tested.
void draw_gouraud_z(uint32_t* pixels, render_polygon* poly);
// 0x448: Gouraud, blended.
void draw_gouraud_alpha(uint32_t* pixels, render_polygon* poly);
// 0x468: Gouraud, depth-tested, blended.
void draw_gouraud_z_alpha(uint32_t* pixels, render_polygon* poly);
// 0x010: affine texture.
void draw_tex(uint32_t* pixels, render_polygon* poly);
// 0x030: affine texture, depth-tested.
void draw_tex_z(uint32_t* pixels, render_polygon* poly);
// 0x050: affine texture, blended.
void draw_tex_alpha(uint32_t* pixels, render_polygon* poly);
void draw_tex_z_alpha(uint32_t* pixels, render_polygon* poly); // flags 0x070, no slot
// 0x210: texture times the flat colour.
void draw_texmod(uint32_t* pixels, render_polygon* poly);
// 0x230: modulated texture, depth-tested.
void draw_texmod_z(uint32_t* pixels, render_polygon* poly);
// 0x250: modulated texture, blended.
void draw_texmod_alpha(uint32_t* pixels, render_polygon* poly);
// 0x270: modulated texture, depth-tested, blended.
void draw_texmod_z_alpha(uint32_t* pixels, render_polygon* poly);
// 0x090: perspective-correct texture.
void draw_ptex(uint32_t* pixels, render_polygon* poly);
// 0x290: perspective-correct texture times the flat colour.
void draw_ptexmod(uint32_t* pixels, render_polygon* poly);
// 0x0D0: perspective-correct texture, blended.
void draw_ptex_alpha(uint32_t* pixels, render_polygon* poly);
// 0x2D0: perspective-correct modulated texture, blended.
void draw_ptexmod_alpha(uint32_t* pixels, render_polygon* poly);
