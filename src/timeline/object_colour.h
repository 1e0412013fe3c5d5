// Colour triples of the classic objects' drawers, set in one call.
#pragma once
#include <cstdint>

inline void object_set_colour(int32_t colour[3], int32_t r, int32_t g, int32_t b)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}
