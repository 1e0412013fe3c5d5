// Seeded generator of the data set. Never the C library's rand(): the show
// depends on rand()'s default sequence, and the data must not disturb it.
#pragma once
#include <cstdint>

struct datagen_prng {
    uint64_t state;
};

// splitmix64: one 64-bit state, full period, the same numbers on every platform.
inline uint64_t prng_next(datagen_prng& p)
{
    uint64_t z = (p.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, 1), 53 bits.
inline double prng_unit(datagen_prng& p)
{
    return (double)(prng_next(p) >> 11) * (1.0 / 9007199254740992.0);
}

// Uniform in [lo, hi).
inline double prng_range(datagen_prng& p, double lo, double hi)
{
    return lo + (hi - lo) * prng_unit(p);
}

// Smooth value noise on a periodic integer lattice (period cells in each axis),
// so that textures built from it tile without a seam.
double prng_lattice(uint32_t seed, int x, int y);
double noise_periodic(uint32_t seed, double x, double y, int period);
// Sum of octaves of noise_periodic, each octave doubling the period; result about -1..1.
double noise_fbm(uint32_t seed, double x, double y, int period, int octaves);
// 3D value noise (not periodic), for displacing meshes; result about -1..1.
double noise3(uint32_t seed, double x, double y, double z);
