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
    // Rows of the texture. Texel reads wrap inside width x height; a textured
    // mode draws nothing when the texture is null or either size is not positive.
    int32_t texture_height;
};
