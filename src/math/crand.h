// crand: the library's own random generator, the additive feedback generator
// behind the C library's rand() on glibc (31 words of state, lags 3 and 31),
// with its seeding, so every caller in the library shares one sequence that is
// the same on any C library. Without a seed it runs as after crand_seed(1).
//
// State words r[0..30]: r[0] = seed (0 becomes 1), r[i] = 16807 * r[i-1] mod
// (2^31 - 1) for i = 1..30, then 310 draws are thrown away. A draw adds the
// word three places back into the current one (mod 2^32) and answers the sum
// shifted right by one, 0..2^31-1.
//
// Not thread-safe by design: one frame loop draws from it, without a lock.
#pragma once
#include <cstdint>

constexpr int CRAND_WORDS = 31; // state words
constexpr int CRAND_LAG = 3;    // the short lag: word i takes in word i - 3
constexpr int32_t CRAND_MAX = 2147483647;

struct crand_state {
    uint32_t word[CRAND_WORDS];
    int front; // the word the next draw updates
    int rear;  // the word it adds in, front - 3 (mod 31)
};

// The state every library caller draws from (the rand() of the library).
extern crand_state crand_shared;

void crand_seed(crand_state& s, unsigned seed);

inline int32_t crand_next(crand_state& s)
{
    const uint32_t v = s.word[s.front] += s.word[s.rear];
    s.front = s.front == CRAND_WORDS - 1 ? 0 : s.front + 1;
    s.rear = s.rear == CRAND_WORDS - 1 ? 0 : s.rear + 1;
    return static_cast<int32_t>(v >> 1);
}

// The next n draws into out, in order (the same values as n calls of crand_next).
void crand_fill(crand_state& s, uint32_t* out, int32_t n);

// srand() and rand() of the library.
inline void crand_seed(unsigned seed) { crand_seed(crand_shared, seed); }
inline int32_t crand() { return crand_next(crand_shared); }
