#include "render/polygon.h"

#include <bit>

void poly_set_texture(render_polygon* poly, uint32_t* texture, int32_t width, int32_t height)
{
    poly->texture = texture;
    poly->texture_width = width;
    poly->texture_height = height;
}

namespace {

// |f| <= RENDER_VALUE_LIMIT on the bits: the magnitude's bits order as the
// magnitudes do, and every not-a-number lies above those of the finite floats.
constexpr uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }
constexpr uint32_t VALUE_BITS_LIMIT = float_bits(RENDER_VALUE_LIMIT);
inline uint32_t value_bad(float f) { return (float_bits(f) & 0x7FFFFFFFu) > VALUE_BITS_LIMIT; }
// -RENDER_COLOUR_LIMIT <= c <= RENDER_COLOUR_LIMIT, as one unsigned comparison.
inline uint32_t colour_bad(int32_t c)
{
    return static_cast<uint32_t>(c) + static_cast<uint32_t>(RENDER_COLOUR_LIMIT) >
           2u * static_cast<uint32_t>(RENDER_COLOUR_LIMIT);
}

} // namespace

bool poly_values_in_range(const render_polygon* poly)
{
    // Every test of every vertex, without a branch between them.
    const int n = poly->count < RENDER_MAX_VERTICES ? poly->count : RENDER_MAX_VERTICES;
    uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        const render_vertex& v = poly->vertices[i];
        bad |= value_bad(v.position.x) | value_bad(v.position.y) | value_bad(v.position.z) | value_bad(v.u) |
               value_bad(v.v) | colour_bad(v.r) | colour_bad(v.g) | colour_bad(v.b);
    }
    return bad == 0;
}
