// Moving crand's state on by any number of draws at once: the generator is
// linear (x[n] = x[n-3] + x[n-31] mod 2^32), so n draws are one polynomial power,
// x^n modulo x^31 - x^28 - 1, applied to the 31 words, whatever n is. A jump in
// the show puts the generator where a whole run has it this way.
#pragma once
#include "math/crand.h"

#include <cstdint>

// s as after `draws` calls of crand_next; draws <= 0 leaves it.
void crand_skip(crand_state& s, int64_t draws);
