// Whether two runs of pixels share memory (internal to the image operations).
// Operations whose fast forms read several pixels before writing them, or copy
// by memcpy, take their plain pixel-by-pixel order when their images overlap.
#pragma once
#include <cstdint>

// [a, a + na) and [b, b + nb) share at least one pixel; a run of no pixels shares none.
inline bool pixels_overlap(const uint32_t* a, int64_t na, const uint32_t* b, int64_t nb)
{
    if (na <= 0 || nb <= 0)
        return false;
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + static_cast<uintptr_t>(nb) * 4 && y < x + static_cast<uintptr_t>(na) * 4;
}
