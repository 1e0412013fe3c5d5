#include "math/crand_skip.h"

#include <cstring>

namespace {

using poly = uint32_t[CRAND_WORDS];

// a * b modulo x^31 - x^28 - 1 into out (which may be a or b).
void multiply(const poly a, const poly b, poly out)
{
    uint32_t product[2 * CRAND_WORDS - 1] = {};
    for (int i = 0; i < CRAND_WORDS; ++i)
        for (int j = 0; j < CRAND_WORDS; ++j)
            product[i + j] += a[i] * b[j];
    // x^d = x^(d-3) + x^(d-31), from the top down.
    for (int d = 2 * CRAND_WORDS - 2; d >= CRAND_WORDS; --d) {
        product[d - CRAND_LAG] += product[d];
        product[d - CRAND_WORDS] += product[d];
    }
    std::memcpy(out, product, sizeof(poly));
}

// p * x modulo the same polynomial, in place.
void times_x(poly p)
{
    const uint32_t top = p[CRAND_WORDS - 1];
    for (int i = CRAND_WORDS - 1; i > 0; --i)
        p[i] = p[i - 1];
    p[0] = top;
    p[CRAND_WORDS - CRAND_LAG] += top;
}

} // namespace

void crand_skip(crand_state& s, int64_t draws)
{
    if (draws <= 0)
        return;
    // The words oldest first: the front is the one the next draw updates.
    poly old;
    for (int i = 0; i < CRAND_WORDS; ++i)
        old[i] = s.word[(s.front + i) % CRAND_WORDS];
    poly power = {}, base = {};
    power[0] = 1;
    base[1] = 1;
    for (uint64_t n = static_cast<uint64_t>(draws); n != 0; n >>= 1) {
        if (n & 1)
            multiply(power, base, power);
        multiply(base, base, base);
    }
    // Word k of the new history is x^(draws + k) applied to the old one.
    for (int k = 0; k < CRAND_WORDS; ++k) {
        uint32_t v = 0;
        for (int j = 0; j < CRAND_WORDS; ++j)
            v += power[j] * old[j];
        s.word[k] = v;
        times_x(power);
    }
    s.front = 0;
    s.rear = CRAND_WORDS - CRAND_LAG;
}
