// Float-to-integer truncation toward zero for the classic pipeline. In range it is
// exactly the plain conversion; values that 32 bits cannot hold (projected points
// of a vertex next to the eye, broken files) saturate and NaN gives 0, where the
// plain conversion would be undefined.
#pragma once
#include <cstdint>

inline int32_t trunc_i32(double v)
{
    if (v != v)
        return 0;
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}
