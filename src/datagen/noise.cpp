// Lattice value noise for the generated textures and rock meshes.
#include "datagen/prng.h"

#include <cmath>

namespace {

// Hashes integer lattice points into repeatable values from -1 to just under 1 and eases between
// the corners of the cell around a point. noise_periodic wraps its corners so that it tiles, and
// noise_fbm sums it in octaves, while noise3 blends eight corners without wrapping. No state is
// kept, so results depend on the arguments alone.
uint32_t hash3(uint32_t seed, int x, int y, int z)
{
    uint32_t h = seed * 0x27D4EB2Du ^ (uint32_t)x * 0x85EBCA6Bu ^ (uint32_t)y * 0xC2B2AE35u ^
                 (uint32_t)z * 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double unit_of(uint32_t h) { return (double)(h >> 8) * (2.0 / 16777216.0) - 1.0; }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// A remainder keeps the sign of v, hence the second step: with period 4, -1 stays -1, then becomes
// 3. The period must be positive.
int wrap(int v, int period) { return ((v % period) + period) % period; }

} // namespace

double prng_lattice(uint32_t seed, int x, int y) { return unit_of(hash3(seed, x, y, 0)); }

double noise_periodic(uint32_t seed, double x, double y, int period)
{
    double fx = std::floor(x), fy = std::floor(y);
    int ix = (int)fx, iy = (int)fy;
    double tx = smooth(x - fx), ty = smooth(y - fy);
    // With period 4, x = 3.5 blends columns 3 and 0, so the tile's edges meet.
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    double a = prng_lattice(seed, x0, y0), b = prng_lattice(seed, x1, y0);
    double c = prng_lattice(seed, x0, y1), d = prng_lattice(seed, x1, y1);
    double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double noise_fbm(uint32_t seed, double x, double y, int period, int octaves)
{
    double sum = 0.0, amp = 0.5, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise_periodic(seed + (uint32_t)o * 101u, x, y, period);
        norm += amp;
        x *= 2.0;
        y *= 2.0;
        // Doubling the period along with the coordinates keeps each octave repeating over the
        // original tile.
        period *= 2;
        amp *= 0.5;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the range of a single octave;
    // octaves must be at least 1.
    return sum / norm;
}

double noise3(uint32_t seed, double x, double y, double z)
{
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int ix = (int)fx, iy = (int)fy, iz = (int)fz;
    double tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    double v[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                v[k][j][i] = unit_of(hash3(seed, ix + i, iy + j, iz + k));
    double r[2];
    for (int k = 0; k < 2; ++k) {
        double a = v[k][0][0] + (v[k][0][1] - v[k][0][0]) * tx;
        double b = v[k][1][0] + (v[k][1][1] - v[k][1][0]) * tx;
        r[k] = a + (b - a) * ty;
    }
    return r[0] + (r[1] - r[0]) * tz;
}
