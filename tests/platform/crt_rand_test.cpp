/*
 * Checks that the state behind std::rand can be saved, put back and moved ahead without drawing.
 * The tests seed with std::srand first, because the generator is shared by the whole process, and
 * then compare sequences or state words with each other, so no expected number is tied to one
 * library's output.
 */
#include "platform/crt_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int> draws(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::rand());
    return v;
}

TEST(CrtRand, RestoreGivesTheSameSequenceAgain)
{
    std::srand(7);
    draws(100);
    const crt_rand_state s = crt_rand_save();
    ASSERT_TRUE(s.valid);
    const std::vector<int> first = draws(50);
    crt_rand_restore(s);
    EXPECT_EQ(draws(50), first);
}

TEST(CrtRand, SavingLeavesTheSequenceAlone)
{
    std::srand(3);
    const std::vector<int> plain = draws(40);
    std::srand(3);
    std::vector<int> saved = draws(20);
    crt_rand_save();
    const std::vector<int> rest = draws(20);
    saved.insert(saved.end(), rest.begin(), rest.end());
    EXPECT_EQ(saved, plain);
}

TEST(CrtRand, AdvanceIsThatManyCalls)
{
    // The counts 30 and 31 sit on either side of the 31 state words compared in the last test.
    for (const int64_t calls : {int64_t{1}, int64_t{2}, int64_t{30}, int64_t{31}, int64_t{1000}, int64_t{147456 * 3 + 4}}) {
        std::srand(1);
        const crt_rand_state s = crt_rand_save();
        for (int64_t i = 0; i < calls; ++i)
            std::rand();
        const std::vector<int> expected = draws(40);
        // Restoring also discards the 40 draws just taken for expected.
        crt_rand_restore(crt_rand_advance(s, calls));
        EXPECT_EQ(draws(40), expected) << calls << " calls";
    }
}

TEST(CrtRand, AdvanceByNothingKeepsTheState)
{
    std::srand(5);
    const crt_rand_state s = crt_rand_save();
    const crt_rand_state same = crt_rand_advance(s, 0);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(same.words[i], s.words[i]);
}

} // namespace
