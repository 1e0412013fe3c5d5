// Remainders and quotients of 31-bit values by a fixed divisor through one
// multiply and shift, exact for every divisor 1..2^31 and every value 0..2^31-1.
//
// For d = 2^j: m = 2^31, k = 31 + j, so (r * m) >> k is r >> j.
// Otherwise, with b the bit width of d (2^(b-1) < d < 2^b): k = 31 + b and
// m = floor(2^k / d) + 1 < 2^32. Then e = m * d - 2^k lies in (0, d), and for
// r = Q * d + s (0 <= s < d):
//     r * m / 2^k = Q + (s + r * e / 2^k) / d,
// where r * e < 2^31 * d < 2^k, so the bracket stays below d and the floor is Q.
// The product r * m is below 2^63: it fits 64 bits.
#pragma once
#include <bit>
#include <cstdint>

struct divisor31 {
    uint32_t d;
    uint32_t m;
    int k;
};

// d in 1..2^31.
inline divisor31 divisor31_make(uint32_t d)
{
    if ((d & (d - 1)) == 0)
        return {d, 0x80000000u, 31 + std::countr_zero(d)};
    const int k = 31 + std::bit_width(d);
    return {d, static_cast<uint32_t>(((uint64_t{1} << k) / d) + 1), k};
}

// r in 0..2^31-1.
inline uint32_t divisor31_quotient(const divisor31& q, uint32_t r)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(r) * q.m) >> q.k);
}

inline uint32_t divisor31_remainder(const divisor31& q, uint32_t r)
{
    return r - divisor31_quotient(q, r) * q.d;
}
