/*
 * Stores a polygon's texture fields as given, without checking them, and tests its vertices
 * against the limits declared in polygon.h.
 */
#include "render/polygon.h"

#include <cmath>

void poly_set_texture(render_polygon* poly, uint32_t* texture, int32_t width, int32_t height)
{
    poly->texture = texture;
    poly->texture_width = width;
    poly->texture_height = height;
}

namespace {

inline bool value_ok(float f) { return std::fabs(f) <= RENDER_VALUE_LIMIT; } // false for NaN
inline bool colour_ok(int32_t c) { return c >= -RENDER_COLOUR_LIMIT && c <= RENDER_COLOUR_LIMIT; }

} // namespace

bool poly_values_in_range(const render_polygon* poly)
{
    // The clamp keeps the loop inside the vertices array when count exceeds 20; a zero or negative
    // count runs no pass and gives true.
    const int n = poly->count < RENDER_MAX_VERTICES ? poly->count : RENDER_MAX_VERTICES;
    for (int i = 0; i < n; ++i) {
        const render_vertex& v = poly->vertices[i];
        if (!(value_ok(v.position.x) && value_ok(v.position.y) && value_ok(v.position.z) && value_ok(v.u) &&
              value_ok(v.v) && colour_ok(v.r) && colour_ok(v.g) && colour_ok(v.b)))
            return false;
    }
    return true;
}
