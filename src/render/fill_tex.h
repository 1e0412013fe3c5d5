// Affine texture fillers: the edge walk and spans of the flat fillers with u and
// v (whole texels, stepped in 16.16) as further interpolants. Texel reads wrap u
// into 0 .. texture_width - 1 and v into 0 .. texture_height - 1, so they never
// leave the texture; coordinates already inside read exactly that texel. Nothing
// is drawn for a null texture or sizes that are not positive.
// Modulated members scale each texel channel by (channel * colour) >> 8.
// The render modes (modes.h) call them; they can also be called directly with screen
// vertices.
#pragma once
#include <cstdint>

// Affine texture; u, v in texels at each vertex.
void tri_tex(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2, int y2,
             int u2, int v2, const uint32_t* texture, int texture_width, int texture_height);
// Affine texture, depth-tested.
void tri_tex_z(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
               int v1, int x2, int y2, int z2, int u2, int v2, const uint32_t* texture, int texture_width,
               int texture_height);
// Affine texture blended with alpha 0..256.
void tri_tex_alpha(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                   int y2, int u2, int v2, const uint32_t* texture, int texture_width, int texture_height,
                   int alpha);
// Affine texture, depth-tested and blended.
void tri_tex_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
                     int v1, int x2, int y2, int z2, int u2, int v2, const uint32_t* texture,
                     int texture_width, int texture_height, int alpha);

// Affine texture times the colour r, g, b.
void tri_texmod(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                int y2, int u2, int v2, int r, int g, int b, const uint32_t* texture, int texture_width,
                int texture_height);
// Modulated texture, depth-tested.
void tri_texmod_z(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1, int u1,
                  int v1, int x2, int y2, int z2, int u2, int v2, int r, int g, int b,
                  const uint32_t* texture, int texture_width, int texture_height);
// Modulated texture, blended.
void tri_texmod_alpha(uint32_t* pixels, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1,
                      int x2, int y2, int u2, int v2, int r, int g, int b, const uint32_t* texture,
                      int texture_width, int texture_height, int alpha);
// Modulated texture, depth-tested and blended.
void tri_texmod_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int u0, int v0, int x1, int y1, int z1,
                        int u1, int v1, int x2, int y2, int z2, int u2, int v2, int r, int g, int b,
                        const uint32_t* texture, int texture_width, int texture_height, int alpha);

// Texture times the interpolated vertex colours.
void tri_texgouraud(uint32_t* pixels, int x0, int y0, int u0, int v0, int r0, int g0, int b0, int x1, int y1,
                    int u1, int v1, int r1, int g1, int b1, int x2, int y2, int u2, int v2, int r2, int g2,
                    int b2, const uint32_t* texture, int texture_width, int texture_height);
