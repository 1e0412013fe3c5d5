// Affine texture members of the integer filler; the walk is edge_walk.h.
#include "render/fill_tex.h"

#include "render/edge_walk.h"

namespace render_fill {
#define VELMAR_TEX_MODE(F) \
    template void triangle<F>(uint32_t*, const vertex&, const vertex&, const vertex&, const uniforms&);
// Each affine textured flag set passed to triangle by modes.cpp needs a line here, or its calls
// may fail to link. RENDER_TEXTURE | RENDER_GOURAUD has no slot in the mode table and serves
// tri_texgouraud.
VELMAR_TEX_MODE(RENDER_TEXTURE)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_ZBUFFER)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_ALPHA)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_ZBUFFER | RENDER_ALPHA)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_MODULATE)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_MODULATE | RENDER_ZBUFFER)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_MODULATE | RENDER_ALPHA)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_MODULATE | RENDER_ZBUFFER | RENDER_ALPHA)
VELMAR_TEX_MODE(RENDER_TEXTURE | RENDER_GOURAUD)
#undef VELMAR_TEX_MODE
} // namespace render_fill

using render_fill::triangle;
using render_fill::uniforms;
using render_fill::vertex;

namespace {

// Vertex colours stay 0 because these modes take any tint from the uniforms; tri_texgouraud, which
// needs real ones, builds its vertices itself.
vertex xyuv(int x, int y, int z, int u, int v) { return vertex{x, y, z, u, v, 0, 0, 0}; }
uniforms tex(const uint32_t* t, int w, int h, int r, int g, int b, int alpha)
{
    // Filled by position, in an order unlike the parameters: packed colour first (0, as only the
    // flat modes read it), then alpha, r, g, b, and the texture last. Swapping two of the integers
    // would still compile.
    return uniforms{0, alpha, r, g, b, t, w, h};
}

} // namespace

// Vertex u and v may lie outside the texture: with a width of 64, a pixel whose u comes to 70
// reads column 6, and -1 reads column 63.
void tri_tex(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2, int y2,
             int u2, int v2, const uint32_t* texture, int texture_width, int texture_height)
{
    // Depth is 0 at all three corners because the flags leave out RENDER_ZBUFFER; adding that flag
    // alone would test the whole triangle at depth 0.
    triangle<RENDER_TEXTURE>(pixels, xyuv(x0, y0, 0, u0, v0), xyuv(x1, y1, 0, u1, v1), xyuv(x2, y2, 0, u2, v2),
                             tex(texture, texture_width, texture_height, 0, 0, 0, 256));
}

void tri_tex_z(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1, int v1,
               int x2, int y2, int z2, int u2, int v2, const uint32_t* texture, int texture_width,
               int texture_height)
{
    triangle<RENDER_TEXTURE | RENDER_ZBUFFER>(pixels, xyuv(x0, y0, z0, u0, v0), xyuv(x1, y1, z1, u1, v1),
                                              xyuv(x2, y2, z2, u2, v2),
                                              tex(texture, texture_width, texture_height, 0, 0, 0, 256));
}

// Alpha is passed on as given, so the caller keeps it in 0..256; the top is 256, not 255.
void tri_tex_alpha(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                   int y2, int u2, int v2, const uint32_t* texture, int texture_width, int texture_height,
                   int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_ALPHA>(pixels, xyuv(x0, y0, 0, u0, v0), xyuv(x1, y1, 0, u1, v1),
                                            xyuv(x2, y2, 0, u2, v2),
                                            tex(texture, texture_width, texture_height, 0, 0, 0, alpha));
}

void tri_tex_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
                     int v1, int x2, int y2, int z2, int u2, int v2, const uint32_t* texture, int texture_width,
                     int texture_height, int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_ZBUFFER | RENDER_ALPHA>(
        pixels, xyuv(x0, y0, z0, u0, v0), xyuv(x1, y1, z1, u1, v1), xyuv(x2, y2, z2, u2, v2),
        tex(texture, texture_width, texture_height, 0, 0, 0, alpha));
}

// The colour holds for the whole triangle. A texel channel of 200 with a colour of 128 gives (200
// * 128) >> 8 = 100, and 255 with 255 gives 254, so full white still darkens slightly.
void tri_texmod(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2, int y2,
                int u2, int v2, int r, int g, int b, const uint32_t* texture, int texture_width,
                int texture_height)
{
    triangle<RENDER_TEXTURE | RENDER_MODULATE>(pixels, xyuv(x0, y0, 0, u0, v0), xyuv(x1, y1, 0, u1, v1),
                                               xyuv(x2, y2, 0, u2, v2),
                                               tex(texture, texture_width, texture_height, r, g, b, 256));
}

void tri_texmod_z(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
                  int v1, int x2, int y2, int z2, int u2, int v2, int r, int g, int b, const uint32_t* texture,
                  int texture_width, int texture_height)
{
    triangle<RENDER_TEXTURE | RENDER_MODULATE | RENDER_ZBUFFER>(
        pixels, xyuv(x0, y0, z0, u0, v0), xyuv(x1, y1, z1, u1, v1), xyuv(x2, y2, z2, u2, v2),
        tex(texture, texture_width, texture_height, r, g, b, 256));
}

void tri_texmod_alpha(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                      int y2, int u2, int v2, int r, int g, int b, const uint32_t* texture, int texture_width,
                      int texture_height, int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_MODULATE | RENDER_ALPHA>(
        pixels, xyuv(x0, y0, 0, u0, v0), xyuv(x1, y1, 0, u1, v1), xyuv(x2, y2, 0, u2, v2),
        tex(texture, texture_width, texture_height, r, g, b, alpha));
}

// Here z, r, g, b and alpha all take effect; only the packed colour and the vertex colours stay 0.
void tri_texmod_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
                        int v1, int x2, int y2, int z2, int u2, int v2, int r, int g, int b,
                        const uint32_t* texture, int texture_width, int texture_height, int alpha)
{
    triangle<RENDER_TEXTURE | RENDER_MODULATE | RENDER_ZBUFFER | RENDER_ALPHA>(
        pixels, xyuv(x0, y0, z0, u0, v0), xyuv(x1, y1, z1, u1, v1), xyuv(x2, y2, z2, u2, v2),
        tex(texture, texture_width, texture_height, r, g, b, alpha));
}

void tri_texgouraud(uint32_t* pixels, int x0, int y0, int u0, int v0, int r0, int g0, int b0, int x1, int y1,
                    int u1, int v1, int r1, int g1, int b1, int x2, int y2, int u2, int v2, int r2, int g2, int b2,
                    const uint32_t* texture, int texture_width, int texture_height)
{
    // Written out in full because xyuv would zero the colours. The uniform r, g, b are 0 since the
    // tint comes from the corners and RENDER_MODULATE is not set.
    triangle<RENDER_TEXTURE | RENDER_GOURAUD>(pixels, vertex{x0, y0, 0, u0, v0, r0, g0, b0},
                                              vertex{x1, y1, 0, u1, v1, r1, g1, b1},
                                              vertex{x2, y2, 0, u2, v2, r2, g2, b2},
                                              tex(texture, texture_width, texture_height, 0, 0, 0, 256));
}
