// The C runtime's rand() generator as a value: its state read out, put back, and
// moved on by any number of calls at once. The show draws its noise and shakes from
// rand(), so a jump in the show puts the generator where a whole run has it.
//
// The generator is the C library's additive one (x[n] = x[n-3] + x[n-31] mod 2^32,
// rand() = x[n] >> 1): 31 words of history say everything, and n calls are one
// polynomial power (x^n modulo x^31 - x^28 - 1), whatever n is.
#pragma once
#include <cstdint>

struct crt_rand_state {
    uint32_t words[31]; // the last 31 values, oldest first
    bool valid = false; // false where the C library's generator is of another kind
};

// The generator as it is now (it goes on unchanged).
crt_rand_state crt_rand_save();
// Makes `state` the generator's; an invalid state changes nothing.
void crt_rand_restore(const crt_rand_state& state);
// `state` after `calls` more calls of rand(); calls <= 0 leaves it.
crt_rand_state crt_rand_advance(const crt_rand_state& state, int64_t calls);
