// Small integer helpers shared by the fillers: wrapping 32-bit arithmetic (the
// fixed-point interpolants are plain 32-bit words; a value that would overflow
// wraps as the hardware does instead of being undefined), float-to-int
// truncation that is defined for every input, and the per-channel colour ops.
#pragma once
#include <bit>
#include <cstdint>

namespace render_px {

inline int32_t wadd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wsub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wmul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// a / n truncated toward zero, for n >= 1, without a division instruction for
// n below RECIPROCAL_COUNT: a * (1/n rounded up) in double lies in
// [|a| / n, floor(|a| / n) + 1 - (1 - 2^-20) / n] for |a| <= 2^31, and the
// rounding of the product cannot reach the next integer, so truncating it gives
// exactly the integer quotient (the tests check this against `/`). For n = 0
// the table holds 0, so the quotient is 0 (the step of an empty edge or span).
constexpr int32_t RECIPROCAL_COUNT = 4096;

struct reciprocal_table {
    double up[RECIPROCAL_COUNT];
    constexpr reciprocal_table() : up{}
    {
        // One step above 1/n rounded to nearest: at least 1/n, and within 2^-51 of it.
        for (int32_t n = 1; n < RECIPROCAL_COUNT; ++n)
            up[n] = std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / n) + 1);
    }
};
inline constexpr reciprocal_table reciprocals{};

// n in 0 .. INT32_MAX.
inline int32_t div_exact(int32_t a, int32_t n)
{
    if (n < RECIPROCAL_COUNT)
        return static_cast<int32_t>(static_cast<double>(a) * reciprocals.up[n]);
    return a / n;
}

// Truncation toward zero; out of range and NaN give INT32_MIN (what the
// processor's own conversion answers).
inline int32_t trunc_int(float f)
{
    if (f > -2147483904.0f && f < 2147483648.0f)
        return static_cast<int32_t>(f);
    return INT32_MIN;
}

// Per channel d + (((s - d) * alpha) >> 8): signed product, arithmetic shift,
// recomposed with the top byte 0. alpha 256 gives s, alpha 0 gives d.
inline uint32_t blend(uint32_t s, uint32_t d, int32_t alpha)
{
    int32_t sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
    int32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    int32_t r = dr + (((sr - dr) * alpha) >> 8);
    int32_t g = dg + (((sg - dg) * alpha) >> 8);
    int32_t b = db + (((sb - db) * alpha) >> 8);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Each texel channel times a colour channel, >> 8: 255 darkens by one step, 256 keeps it.
inline uint32_t modulate(uint32_t t, int32_t r, int32_t g, int32_t b)
{
    int32_t tr = ((static_cast<int32_t>((t >> 16) & 0xFF)) * r) >> 8;
    int32_t tg = ((static_cast<int32_t>((t >> 8) & 0xFF)) * g) >> 8;
    int32_t tb = ((static_cast<int32_t>(t & 0xFF)) * b) >> 8;
    return (static_cast<uint32_t>(tr) << 16) | (static_cast<uint32_t>(tg) << 8) | static_cast<uint32_t>(tb);
}

// The integer parts of three 16.16 channels as 0x00RRGGBB.
inline uint32_t compose16(int32_t r, int32_t g, int32_t b)
{
    return (static_cast<uint32_t>(r >> 16) << 16) | (static_cast<uint32_t>(g >> 16) << 8) |
           static_cast<uint32_t>(b >> 16);
}

} // namespace render_px
