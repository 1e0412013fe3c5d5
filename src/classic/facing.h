// Front-facing test of the classic drawers on truncated screen positions:
// (ya - yc)(xb - xa) - (yb - ya)(xa - xc) < 0. The differences of 32-bit positions
// need 33 bits and their products 66, so the test is exact in 128 bits.
#pragma once
#include <cstdint>

inline bool front_facing_int(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t xc, int32_t yc)
{
    using wide = __int128;
    wide d = wide{int64_t{ya} - yc} * (int64_t{xb} - xa) - wide{int64_t{yb} - ya} * (int64_t{xa} - xc);
    return d < 0;
}
