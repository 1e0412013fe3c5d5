#include "platform/crt_rand.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int DEGREE = 31;    // words of history
constexpr int SEPARATION = 3; // the second tap, behind the front
constexpr int KIND = 3;       // the library's code for this generator
constexpr int KINDS = 5;      // the library's count of kinds: the position word is rear * KINDS + kind

// A state buffer of the library's layout: the position word, then the history.
struct buffer {
    int32_t word[1 + DEGREE];
};
buffer buffers[2];
char* spare = nullptr; // a buffer the generator is not using now

void make_spare()
{
    if (spare)
        return;
    // Seeded only so that it is a well-formed buffer; the generator goes back at once.
    char* live = initstate(1, reinterpret_cast<char*>(buffers[0].word), sizeof buffers[0].word);
    setstate(live);
    spare = reinterpret_cast<char*>(buffers[0].word);
}

using poly = uint32_t[DEGREE];

// a * b modulo x^31 - x^28 - 1 into out (which may be a or b).
void multiply(const poly a, const poly b, poly out)
{
    uint32_t product[2 * DEGREE - 1] = {};
    for (int i = 0; i < DEGREE; ++i)
        for (int j = 0; j < DEGREE; ++j)
            product[i + j] += a[i] * b[j];
    // x^d = x^(d-3) + x^(d-31), from the top down.
    for (int d = 2 * DEGREE - 2; d >= DEGREE; --d) {
        product[d - SEPARATION] += product[d];
        product[d - DEGREE] += product[d];
    }
    std::memcpy(out, product, sizeof(poly));
}

// p * x modulo the same polynomial, in place.
void times_x(poly p)
{
    const uint32_t top = p[DEGREE - 1];
    for (int i = DEGREE - 1; i > 0; --i)
        p[i] = p[i - 1];
    p[0] = 0;
    p[DEGREE - SEPARATION] += top;
    p[0] += top;
}

} // namespace

crt_rand_state crt_rand_save()
{
    crt_rand_state s{};
    make_spare();
    // Switching away writes the live buffer's position word; switching back
    // restores it exactly.
    char* live = setstate(spare);
    setstate(live);
    buffer b;
    std::memcpy(&b, live, sizeof b);
    const int32_t position = b.word[0];
    if (position % KINDS != KIND || position / KINDS >= DEGREE)
        return s; // another kind of generator: nothing to say
    const int rear = position / KINDS;
    const int front = (rear + SEPARATION) % DEGREE;
    // The front holds the oldest value: it is the one the next call adds to.
    for (int i = 0; i < DEGREE; ++i)
        s.words[i] = static_cast<uint32_t>(b.word[1 + (front + i) % DEGREE]);
    s.valid = true;
    return s;
}

void crt_rand_restore(const crt_rand_state& s)
{
    if (!s.valid)
        return;
    make_spare();
    buffer b;
    // Oldest first from slot 0: the front is slot 0, the rear three behind it.
    for (int i = 0; i < DEGREE; ++i)
        b.word[1 + i] = static_cast<int32_t>(s.words[i]);
    b.word[0] = (DEGREE - SEPARATION) * KINDS + KIND;
    std::memcpy(spare, &b, sizeof b);
    char* previous = setstate(spare);
    spare = previous;
}

crt_rand_state crt_rand_advance(const crt_rand_state& s, int64_t calls)
{
    if (!s.valid || calls <= 0)
        return s;
    // x^calls by squaring.
    poly power = {}, base = {};
    power[0] = 1;
    base[1] = 1;
    for (uint64_t n = static_cast<uint64_t>(calls); n != 0; n >>= 1) {
        if (n & 1)
            multiply(power, base, power);
        multiply(base, base, base);
    }
    // Value k of the new history is x^(calls + k) applied to the old one.
    crt_rand_state out = s;
    for (int k = 0; k < DEGREE; ++k) {
        uint32_t v = 0;
        for (int j = 0; j < DEGREE; ++j)
            v += power[j] * s.words[j];
        out.words[k] = v;
        times_x(power);
    }
    return out;
}
