// The render-mode table. One entry template over the mode flags draws every
// mode: points and outlines straight from the vertices, fills by clipping to
// the screen window and handing the fan (0, i + 1, i + 2) to the filler that
// the same flags instantiate. The list of modes below is the only place a mode
// is named.
#include "render/modes.h"
#include "render/modes_inside.h"

#include "render/clip.h"
#include "render/context.h"
#include "render/fill_triangle.h"
#include "render/pixel_ops.h"
#include "render/points_lines.h"

#include <cstdio>

using render_px::trunc_int;

namespace {

// What the fillers are instantiated over: the flags minus the lighting hint.
constexpr uint32_t FILLER_BITS = ~RENDER_VERTEX_COLOR;

inline uint32_t packed_colour(const render_polygon* p)
{
    return (static_cast<uint32_t>(p->r) << 16) | (static_cast<uint32_t>(p->g) << 8) | static_cast<uint32_t>(p->b);
}

inline int vertex_count(const render_polygon* p)
{
    return p->count < 0 ? 0 : (p->count > RENDER_MAX_VERTICES ? RENDER_MAX_VERTICES : p->count);
}

template <uint32_t F>
void points(uint32_t* pixels, render_polygon* poly)
{
    const int n = vertex_count(poly);
    for (int i = 0; i < n; ++i) {
        const render_vertex& v = poly->vertices[i];
        if (!vertex_on_screen(&v))
            continue;
        if constexpr ((F & RENDER_ANTIALIAS) != 0) {
            point_aa(pixels, v.position.x, v.position.y, render_rgb{poly->r, poly->g, poly->b});
        } else {
            int32_t x = trunc_int(v.position.x), y = trunc_int(v.position.y);
            if (x >= 0 && y >= 0 && x < render_ctx.width && y < render_ctx.height)
                pixels[y * render_ctx.width + x] = packed_colour(poly);
        }
    }
}

// Inside: the polygon is known to come out of the screen clip unchanged (see
// render_draw_poly_inside), which then only leaves its state.
template <bool Inside>
inline void clip_to_screen(render_polygon* poly)
{
    if constexpr (Inside)
        poly_clip_screen_empty();
    else
        poly_clip_screen(poly);
}

template <uint32_t F, bool Inside>
void outline(uint32_t* pixels, render_polygon* poly)
{
    clip_to_screen<Inside>(poly);
    const int n = vertex_count(poly);
    for (int i = 0; i < n; ++i) {
        const vector3d& a = poly->vertices[i].position;
        const vector3d& b = poly->vertices[(i + 1) % n].position;
        int32_t x0 = trunc_int(a.x), y0 = trunc_int(a.y), x1 = trunc_int(b.x), y1 = trunc_int(b.y);
        if constexpr ((F & RENDER_ANTIALIAS) != 0)
            line_aa(pixels, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                    static_cast<float>(y1), poly->r, poly->g, poly->b);
        else
            line(pixels, x0, y0, x1, y1, packed_colour(poly));
    }
}

// A textured mode needs the texture and both of its sizes; without them the
// polygon draws nothing, and the first one of a context says why.
bool texture_present(const render_polygon* p)
{
    if (p->texture && p->texture_width > 0 && p->texture_height > 0)
        return true;
    if (!render_ctx.texture_warned) {
        render_ctx.texture_warned = true;
        char what[64];
        if (!p->texture)
            std::snprintf(what, sizeof what, "no texture");
        else if (p->texture_width <= 0)
            std::snprintf(what, sizeof what, "texture_width %d", static_cast<int>(p->texture_width));
        else
            std::snprintf(what, sizeof what, "texture_height %d", static_cast<int>(p->texture_height));
        std::fprintf(stderr,
                     "render: warning: textured polygon with %s draws nothing (set its texture with "
                     "poly_set_texture); further ones are not reported\n",
                     what);
    }
    return false;
}

template <uint32_t F, bool Inside>
void fill(uint32_t* pixels, render_polygon* poly)
{
    if constexpr ((F & RENDER_TEXTURE) != 0)
        if (!texture_present(poly))
            return;
    clip_to_screen<Inside>(poly);
    const int n = vertex_count(poly);
    if (n < 3)
        return;
    if constexpr ((F & RENDER_PERSPECTIVE) != 0) {
        // Perspective fillers take the floats as they are.
        render_ptex::vertex v[RENDER_MAX_VERTICES];
        for (int i = 0; i < n; ++i) {
            const render_vertex& s = poly->vertices[i];
            v[i] = {s.position.x, s.position.y, s.position.z, s.u, s.v};
        }
        const render_ptex::uniforms un{poly->texture, poly->texture_width, poly->texture_height,
                                       poly->r,       poly->g,             poly->b,
                                       poly->alpha};
        for (int i = 0; i + 2 < n; ++i)
            render_ptex::triangle<F & FILLER_BITS>(pixels, v[0], v[i + 1], v[i + 2], un);
    } else {
        // Integer fillers: x, y, z, u and v truncated toward zero; colours as
        // they are. Values the mode does not read stay 0.
        constexpr bool depth = (F & RENDER_ZBUFFER) != 0, texture = (F & RENDER_TEXTURE) != 0,
                       shade = (F & RENDER_GOURAUD) != 0;
        render_fill::vertex v[RENDER_MAX_VERTICES];
        for (int i = 0; i < n; ++i) {
            const render_vertex& s = poly->vertices[i];
            v[i] = {trunc_int(s.position.x),
                    trunc_int(s.position.y),
                    depth ? trunc_int(s.position.z) : 0,
                    texture ? trunc_int(s.u) : 0,
                    texture ? trunc_int(s.v) : 0,
                    shade ? s.r : 0,
                    shade ? s.g : 0,
                    shade ? s.b : 0};
        }
        const render_fill::uniforms un{packed_colour(poly), poly->alpha,   poly->r,
                                       poly->g,             poly->b,       poly->texture,
                                       poly->texture_width, poly->texture_height};
        for (int i = 0; i + 2 < n; ++i)
            render_fill::triangle<F & FILLER_BITS>(pixels, v[0], v[i + 1], v[i + 2], un);
    }
}

template <uint32_t F, bool Inside = false>
void entry(uint32_t* pixels, render_polygon* poly)
{
    if constexpr ((F & RENDER_POINT) != 0)
        points<F>(pixels, poly); // no clip to skip
    else if constexpr ((F & RENDER_LINE) != 0)
        outline<F, Inside>(pixels, poly);
    else
        fill<F, Inside>(pixels, poly);
}

constexpr uint32_t TEX_Z_ALPHA = RENDER_TEXTURE | RENDER_ZBUFFER | RENDER_ALPHA; // 0x070, no slot

} // namespace

constexpr render_mode render_mode_table[RENDER_MODE_COUNT] = {
    {0x001, &entry<0x001>, &entry<0x001, true>}, // points
    {0x101, &entry<0x101>, &entry<0x101, true>}, // anti-aliased points
    {0x002, &entry<0x002>, &entry<0x002, true>}, // outline
    {0x102, &entry<0x102>, &entry<0x102, true>}, // anti-aliased outline
    {0x004, &entry<0x004>, &entry<0x004, true>}, // flat
    {0x024, &entry<0x024>, &entry<0x024, true>}, // flat, depth-tested
    {0x044, &entry<0x044>, &entry<0x044, true>}, // flat, blended
    {0x064, &entry<0x064>, &entry<0x064, true>}, // flat, depth-tested, blended
    {0x408, &entry<0x408>, &entry<0x408, true>}, // Gouraud
    {0x428, &entry<0x428>, &entry<0x428, true>}, // Gouraud, depth-tested
    {0x448, &entry<0x448>, &entry<0x448, true>}, // Gouraud, blended
    {0x468, &entry<0x468>, &entry<0x468, true>}, // Gouraud, depth-tested, blended
    {0x010, &entry<0x010>, &entry<0x010, true>}, // affine texture
    {0x030, &entry<0x030>, &entry<0x030, true>}, // affine texture, depth-tested
    {0x050, &entry<0x050>, &entry<0x050, true>}, // affine texture, blended
    {0x210, &entry<0x210>, &entry<0x210, true>}, // texture x flat colour
    {0x230, &entry<0x230>, &entry<0x230, true>}, // texture x flat colour, depth-tested
    {0x250, &entry<0x250>, &entry<0x250, true>}, // texture x flat colour, blended
    {0x270, &entry<0x270>, &entry<0x270, true>}, // texture x flat colour, depth-tested, blended
    {0x090, &entry<0x090>, &entry<0x090, true>}, // perspective texture
    {0x290, &entry<0x290>, &entry<0x290, true>}, // perspective texture x flat colour
    {0x0D0, &entry<0x0D0>, &entry<0x0D0, true>}, // perspective texture, blended
    {0x2D0, &entry<0x2D0>, &entry<0x2D0, true>}, // perspective texture x flat colour, blended
};

void render_init_modes() {}

int render_find_mode(uint32_t flags)
{
    for (int slot = RENDER_MODE_COUNT - 1; slot >= 0; --slot)
        if (render_mode_table[slot].flags == flags)
            return slot;
    return 0;
}

void render_draw_poly(uint32_t* pixels, render_polygon* poly, int slot)
{
    // A slot that no lookup can give draws nothing rather than jumping through
    // memory outside the table.
    if (slot < 0 || slot >= RENDER_MODE_COUNT || !pixels || !poly)
        return;
    render_mode_table[slot].entry(pixels, poly);
}

void render_draw_poly_inside(uint32_t* pixels, render_polygon* poly, int slot)
{
    if (slot < 0 || slot >= RENDER_MODE_COUNT || !pixels || !poly)
        return;
    render_mode_table[slot].inside(pixels, poly);
}

void draw_points(uint32_t* p, render_polygon* q) { entry<0x001>(p, q); }
void draw_points_aa(uint32_t* p, render_polygon* q) { entry<0x101>(p, q); }
void draw_lines(uint32_t* p, render_polygon* q) { entry<0x002>(p, q); }
void draw_lines_aa(uint32_t* p, render_polygon* q) { entry<0x102>(p, q); }
void draw_flat(uint32_t* p, render_polygon* q) { entry<0x004>(p, q); }
void draw_flat_z(uint32_t* p, render_polygon* q) { entry<0x024>(p, q); }
void draw_flat_alpha(uint32_t* p, render_polygon* q) { entry<0x044>(p, q); }
void draw_flat_z_alpha(uint32_t* p, render_polygon* q) { entry<0x064>(p, q); }
void draw_gouraud(uint32_t* p, render_polygon* q) { entry<0x408>(p, q); }
void draw_gouraud_z(uint32_t* p, render_polygon* q) { entry<0x428>(p, q); }
void draw_gouraud_alpha(uint32_t* p, render_polygon* q) { entry<0x448>(p, q); }
void draw_gouraud_z_alpha(uint32_t* p, render_polygon* q) { entry<0x468>(p, q); }
void draw_tex(uint32_t* p, render_polygon* q) { entry<0x010>(p, q); }
void draw_tex_z(uint32_t* p, render_polygon* q) { entry<0x030>(p, q); }
void draw_tex_alpha(uint32_t* p, render_polygon* q) { entry<0x050>(p, q); }
void draw_tex_z_alpha(uint32_t* p, render_polygon* q) { entry<TEX_Z_ALPHA>(p, q); }
void draw_texmod(uint32_t* p, render_polygon* q) { entry<0x210>(p, q); }
void draw_texmod_z(uint32_t* p, render_polygon* q) { entry<0x230>(p, q); }
void draw_texmod_alpha(uint32_t* p, render_polygon* q) { entry<0x250>(p, q); }
void draw_texmod_z_alpha(uint32_t* p, render_polygon* q) { entry<0x270>(p, q); }
void draw_ptex(uint32_t* p, render_polygon* q) { entry<0x090>(p, q); }
void draw_ptexmod(uint32_t* p, render_polygon* q) { entry<0x290>(p, q); }
void draw_ptex_alpha(uint32_t* p, render_polygon* q) { entry<0x0D0>(p, q); }
void draw_ptexmod_alpha(uint32_t* p, render_polygon* q) { entry<0x2D0>(p, q); }
