/*
 * Compares divisor31 quotients and remainders with the built-in / and % for 31-bit values. One
 * test runs many divisors over the picked values of probes, the other runs a narrow band of
 * divisors over long unbroken runs. The random generator has a fixed seed, so a failure repeats.
 */
#include "math/divisor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Values where a wrong quotient shows first: the ends of the range, each side of
// multiples of d, and random ones.
std::vector<uint32_t> probes(uint32_t d, std::mt19937& rng)
{
    std::vector<uint32_t> r;
    for (uint32_t i = 0; i < 300; ++i) {
        r.push_back(i);
        r.push_back(0x7FFFFFFFu - i);
    }
    const uint32_t top = 0x7FFFFFFFu / d;
    for (int i = 0; i < 300; ++i) {
        // For a large d the small quotients overshoot the range, and for a small top the
        // subtraction wraps around. The 64-bit product holds both, and the range check below drops
        // them.
        const uint32_t q = i < 100 ? static_cast<uint32_t>(i) : i < 200 ? top - static_cast<uint32_t>(i - 100) : rng() % (top + 1);
        const uint64_t m = static_cast<uint64_t>(q) * d;
        for (int64_t delta = -1; delta <= 1; ++delta) {
            const int64_t v = static_cast<int64_t>(m) + delta;
            if (v >= 0 && v <= 0x7FFFFFFF)
                r.push_back(static_cast<uint32_t>(v));
        }
    }
    for (int i = 0; i < 300; ++i)
        r.push_back(rng() & 0x7FFFFFFFu);
    return r;
}

} // namespace

TEST(divisor31, every_quotient_is_the_division)
{
    std::mt19937 rng(5);
    std::vector<uint32_t> divisors;
    for (uint32_t d = 1; d <= 4096; ++d)
        divisors.push_back(d);
    for (int j = 12; j <= 31; ++j) {
        const uint32_t p = 1u << j;
        divisors.insert(divisors.end(), {p - 1, p, p + 1});
    }
    for (int i = 0; i < 2000; ++i)
        divisors.push_back(1 + (rng() & 0x7FFFFFFFu));
    for (uint32_t d : divisors) {
        // For j = 31 the list holds 0x80000001, one above the largest divisor tried, so it is
        // dropped here.
        if (d == 0 || d > 0x80000000u)
            continue;
        const divisor31 q = divisor31_make(d);
        for (uint32_t r : probes(d, rng)) {
            ASSERT_EQ(divisor31_quotient(q, r), r / d) << r << " / " << d;
            ASSERT_EQ(divisor31_remainder(q, r), r % d) << r << " % " << d;
        }
    }
}

// The noise's ranges (80..240) over every value below 2^20 and the top 2^18.
TEST(divisor31, the_noise_ranges_over_long_runs_of_values)
{
    for (uint32_t d = 80; d <= 240; ++d) {
        const divisor31 q = divisor31_make(d);
        for (uint32_t r = 0; r < (1u << 20); ++r)
            ASSERT_EQ(divisor31_remainder(q, r), r % d) << r << " % " << d;
        // The loop ends when r reaches 0x80000000, well before a uint32_t would wrap.
        for (uint32_t r = 0x7FFFFFFFu - (1u << 18); r <= 0x7FFFFFFFu && r >= (1u << 30); ++r)
            ASSERT_EQ(divisor31_remainder(q, r), r % d) << r << " % " << d;
    }
}
