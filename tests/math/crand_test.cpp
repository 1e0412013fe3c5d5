#include "math/crand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

crand_state seeded(unsigned seed)
{
    crand_state s{};
    crand_seed(s, seed);
    return s;
}

} // namespace

// Runs first in this suite: nothing has drawn from the shared state yet.
TEST(crand, starts_as_after_seed_1)
{
    const crand_state one = seeded(1);
    EXPECT_EQ(std::memcmp(crand_shared.word, one.word, sizeof one.word), 0);
    EXPECT_EQ(crand_shared.front, one.front);
    EXPECT_EQ(crand_shared.rear, one.rear);
}

// The C library's generator on this system is the same additive feedback
// generator: over millions of draws from several seeds the two agree.
TEST(crand, equals_the_c_library_rand_over_millions_of_draws)
{
    const unsigned seeds[] = {1u, 0u, 2u, 7u, 12345u, 2147483647u, 2147483648u, 4294967295u, 3000000000u};
    for (unsigned seed : seeds) {
        crand_state s = seeded(seed);
        std::srand(seed);
        const int draws = seed == 1u ? 4000000 : 1000000;
        int mismatch = -1;
        for (int i = 0; i < draws && mismatch < 0; ++i)
            if (crand_next(s) != std::rand())
                mismatch = i;
        EXPECT_EQ(mismatch, -1) << "seed " << seed;
    }
}

TEST(crand, the_shared_state_is_the_library_rand)
{
    crand_seed(99);
    crand_state s = seeded(99);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(crand(), crand_next(s)) << i;
    crand_seed(1);
}

TEST(crand, fill_gives_the_draws_in_order_and_leaves_the_same_state)
{
    // Lengths around the block size and the state size, from states at every phase.
    const int lengths[] = {0, 1, 2, 3, 30, 31, 32, 1023, 1024, 1025, 3000, 147456};
    for (int phase = 0; phase < 31; phase += 5)
        for (int n : lengths) {
            crand_state a = seeded(42), b = seeded(42);
            for (int i = 0; i < phase; ++i) {
                crand_next(a);
                crand_next(b);
            }
            std::vector<uint32_t> out(static_cast<size_t>(n) + 1, 0xDEADBEEFu);
            crand_fill(a, out.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[static_cast<size_t>(i)], static_cast<uint32_t>(crand_next(b))) << n << " at " << i;
            EXPECT_EQ(out[static_cast<size_t>(n)], 0xDEADBEEFu);
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(crand_next(a), crand_next(b)) << n << " after " << i;
        }
}
