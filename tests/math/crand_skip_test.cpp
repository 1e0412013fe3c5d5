/*
 * Checks crand_skip against plain repetition: two generators start from the same state, one steps
 * n times through crand_next, the other skips n, and their next 40 draws must match. Counts of
 * zero and below must leave the state as it was.
 */
#include "math/crand_skip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the generator by reference, so drawing also advances the caller's state.
std::vector<int32_t> draws(crand_state& s, int n)
{
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(crand_next(s));
    return v;
}

TEST(CrandSkip, IsThatManyDraws)
{
    for (const int64_t n : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{30}, int64_t{31}, int64_t{32}, int64_t{1000},
                            int64_t{147456} * 3 + 4}) {
        for (const int before : {0, 5}) { // from a front of 0 and from one further on
            crand_state a, b;
            crand_seed(a, 7);
            draws(a, before);
            b = a;
            for (int64_t i = 0; i < n; ++i)
                crand_next(a);
            crand_skip(b, n);
            EXPECT_EQ(draws(b, 40), draws(a, 40)) << n << " draws after " << before;
        }
    }
}

TEST(CrandSkip, NothingLeavesTheState)
{
    crand_state a, b;
    crand_seed(a, 3);
    b = a;
    crand_skip(b, 0);
    crand_skip(b, -5);
    EXPECT_EQ(draws(b, 10), draws(a, 10));
}

} // namespace
