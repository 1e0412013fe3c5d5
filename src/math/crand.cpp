#include "math/crand.h"

crand_state crand_shared = [] {
    crand_state s{};
    crand_seed(s, 1);
    return s;
}();

void crand_seed(crand_state& s, unsigned seed)
{
    if (seed == 0)
        seed = 1;
    // The seed is taken as a signed 32-bit word (word 0 keeps it as it is, a
    // seed above 2^31 included); 16807 * r mod (2^31 - 1) is formed by Schrage's
    // method, which never leaves 32 bits, a negative result moved up by the
    // modulus once.
    int32_t w = static_cast<int32_t>(seed);
    s.word[0] = static_cast<uint32_t>(w);
    for (int i = 1; i < CRAND_WORDS; ++i) {
        const int32_t hi = w / 127773, lo = w % 127773;
        w = 16807 * lo - 2836 * hi;
        if (w < 0)
            w += 2147483647;
        s.word[i] = static_cast<uint32_t>(w);
    }
    s.front = CRAND_LAG;
    s.rear = 0;
    for (int i = 0; i < 10 * CRAND_WORDS; ++i)
        crand_next(s);
}

void crand_fill(crand_state& s, uint32_t* out, int32_t n)
{
    // The state laid out oldest first in a running buffer: entry k is the sum of
    // entries k - 3 and k - 31, a loop without index wrapping. Blocks keep the
    // buffer small; the last 31 entries of a block are the next one's history.
    constexpr int BLOCK = 1024;
    uint32_t buf[CRAND_WORDS + BLOCK];
    // Oldest word first: the one at `front` is the oldest (next to be updated).
    for (int i = 0; i < CRAND_WORDS; ++i) {
        int k = s.front + i;
        if (k >= CRAND_WORDS)
            k -= CRAND_WORDS;
        buf[i] = s.word[k];
    }
    int32_t done = 0;
    while (done < n) {
        const int m = n - done < BLOCK ? static_cast<int>(n - done) : BLOCK;
        static_assert(CRAND_LAG == 3, "the chains below are the short lag");
        // Three chains side by side, each holding the entry three back in a
        // register: no load of an entry just stored (which would stall).
        uint32_t r0 = buf[CRAND_WORDS - 3], r1 = buf[CRAND_WORDS - 2], r2 = buf[CRAND_WORDS - 1];
        const int end = CRAND_WORDS + m;
        int k = CRAND_WORDS;
        for (; k + 3 <= end; k += 3) {
            r0 += buf[k - CRAND_WORDS];
            r1 += buf[k + 1 - CRAND_WORDS];
            r2 += buf[k + 2 - CRAND_WORDS];
            buf[k] = r0;
            buf[k + 1] = r1;
            buf[k + 2] = r2;
        }
        for (; k < end; ++k)
            buf[k] = buf[k - CRAND_WORDS] + buf[k - CRAND_LAG];
        for (int k = 0; k < m; ++k)
            out[done + k] = buf[CRAND_WORDS + k] >> 1;
        done += m;
        for (int i = 0; i < CRAND_WORDS; ++i)
            buf[i] = buf[m + i];
    }
    // Back into the ring, oldest first from the new front.
    const int f = (s.front + static_cast<int>(n % CRAND_WORDS)) % CRAND_WORDS;
    for (int i = 0; i < CRAND_WORDS; ++i) {
        int k = f + i;
        if (k >= CRAND_WORDS)
            k -= CRAND_WORDS;
        s.word[k] = buf[i];
    }
    s.front = f;
    s.rear = (f + CRAND_WORDS - CRAND_LAG) % CRAND_WORDS;
}
