// render_polygon: the record every caller hands to the renderer, a convex
// polygon of up to RENDER_MAX_VERTICES corners plus the per-polygon values the
// fill modes need.
#pragma once
#include "math/vector3d.h"

#include <cstdint>

constexpr int RENDER_MAX_VERTICES = 20;

struct render_vertex {
    // Camera space before projection; after it x and y are screen pixels
    // (y downwards) and z stays the camera-space depth (negative in front).
    vector3d position;
    float u; // texel column, not normalised
    float v; // texel row
    int32_t r, g, b; // 0..255, for the shaded modes
};

struct render_polygon {
    render_vertex vertices[RENDER_MAX_VERTICES]; // the first `count` are in use
    int32_t alpha;           // 0..256, 256 = opaque
    int32_t texture_width;   // texels per row; the perspective modes want a power of two 2..512
    uint32_t* texture;       // 0x00RRGGBB texels, row by row
    int32_t r, g, b;         // flat colour 0..255
    int32_t count;           // vertices in use
    // Rows of the texture. Texel reads wrap inside width x height.
    int32_t texture_height;
};

// The texture of a textured polygon: its texels, row by row, `width` texels to
// a row and `height` rows. Set the three together through this; a polygon
// whose texture is null or whose width or height is not positive (a record
// filled without the height, for one) draws nothing in every textured mode,
// and the first such polygon drawn in a render context prints one line on
// standard error, "render: warning: ...", naming what is missing.
void poly_set_texture(render_polygon* poly, uint32_t* texture, int32_t width, int32_t height);

// Vertex values the renderer takes: every x, y, z, u and v a finite float of at
// most RENDER_VALUE_LIMIT in magnitude, every vertex colour channel within
// +-RENDER_COLOUR_LIMIT. Both clips drop (count 0) a polygon with any other
// value among its `count` vertices before they compute anything, so no value
// a caller passes (not a number, infinite, 3e38) reaches an integer conversion
// or overflows in the clipper's differences and products.
constexpr float RENDER_VALUE_LIMIT = 1e30f;
constexpr int32_t RENDER_COLOUR_LIMIT = 1 << 24;
// True when the first `count` vertices hold only such values.
bool poly_values_in_range(const render_polygon* poly);
