// The 256 x 256 textures and the light sprite. Every texture is built from
// functions whose periods divide 256 (lattice noise with a period of a power
// of two cells, cosines with whole cycles), so it tiles without a seam: the
// tunnel wraps both texture coordinates every 256 texels.
#include "datagen/pictures.h"
#include "datagen/canvas.h"
#include "datagen/prng.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TEX = 256;
constexpr double TWO_PI = 6.283185307179586;

painted finish(const canvas& c, uint8_t alpha = 0)
{
    painted p;
    p.width = c.width;
    p.height = c.height;
    p.pixels = canvas_pixels(c, alpha);
    return p;
}

// Distance to the nearest line of a grid with the given spacing, in texels.
double grid_distance(double v, double spacing)
{
    double m = std::fmod(v, spacing);
    return std::min(m, spacing - m);
}

} // namespace

painted paint_tunnel_texture()
{
    // Dark ground with thin bright lines: part one feeds the frame back into
    // itself (the zoom echo adds three quarters of the last frame), which
    // brightens a steady picture about four times, so the ground stays near
    // a tenth of full brightness and only the lines and crossings glow.
    const gradient_stop palette[4] = {{0.0f, {0.01f, 0.0f, 0.04f}}, {0.4f, {0.10f, 0.02f, 0.22f}},
                                      {0.75f, {0.32f, 0.05f, 0.30f}}, {1.0f, {0.10f, 0.35f, 0.50f}}};
    canvas c = canvas_make(TEX, TEX, {0, 0, 0});
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            // 4 cells across: one cell is 64 texels.
            double n = noise_fbm(31u, x / 64.0, y / 64.0, 4, 4) * 0.5 + 0.5;
            double d = std::min(grid_distance(x + 0.5, 32.0), grid_distance(y + 0.5, 32.0));
            double line = std::exp(-d * d / 1.5) + 0.25 * std::exp(-d * d / 30.0);
            // Pulses on the crossings.
            double cx = grid_distance(x + 0.5, 64.0), cy = grid_distance(y + 0.5, 64.0);
            double node = std::exp(-(cx * cx + cy * cy) / 20.0);
            rgb col = gradient_at(palette, 4, (float)std::clamp(n, 0.0, 1.0));
            float tint = (float)n; // lines shade from magenta to cyan with the ground
            col.r += (float)(line * (0.55 - 0.35 * tint) + node * 0.6);
            col.g += (float)(line * (0.12 + 0.35 * tint) + node * 0.55);
            col.b += (float)(line * 0.6 + node * 0.6);
            c.px[(size_t)y * TEX + x] = col;
        }
    return finish(c);
}

painted paint_morph_texture()
{
    const gradient_stop palette[4] = {{0.0f, {0.12f, 0.01f, 0.02f}}, {0.45f, {0.7f, 0.12f, 0.05f}},
                                      {0.75f, {1.0f, 0.55f, 0.1f}}, {1.0f, {1.0f, 0.95f, 0.6f}}};
    canvas c = canvas_make(TEX, TEX, {0, 0, 0});
    // Three plane waves with whole cycles per texture: a near-hexagonal lattice of cells.
    const int k[3][2] = {{8, 0}, {4, 7}, {-4, 7}};
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            double h = 0;
            for (const auto& kk : k)
                h += std::cos(TWO_PI * (kk[0] * x + kk[1] * y) / TEX);
            h = (h + 1.5) / 4.5; // about 0..1
            double n = noise_fbm(41u, x / 32.0, y / 32.0, 8, 3) * 0.5 + 0.5;
            double rim = std::exp(-std::pow((h - 0.45) * 7.0, 2.0));
            float v = (float)std::clamp(h * 0.55 + n * 0.35 + rim * 0.3, 0.0, 1.0);
            c.px[(size_t)y * TEX + x] = gradient_at(palette, 4, v);
        }
    return finish(c);
}

painted paint_rock_texture()
{
    canvas c = canvas_make(TEX, TEX, {0, 0, 0});
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            double n = noise_fbm(51u, x / 32.0, y / 32.0, 8, 4);
            double ridge = 1.0 - std::fabs(noise_fbm(52u, x / 64.0, y / 64.0, 4, 4)) * 4.0;
            ridge = std::clamp(ridge, 0.0, 1.0);
            double lava = std::pow(ridge, 6.0);
            double grain = prng_lattice(53u, x, y) * 0.04;
            double stone = 0.22 + n * 0.18 + grain;
            rgb col = {(float)(stone * 0.9), (float)(stone * 0.8), (float)(stone * 0.95)};
            col.r += (float)(lava * 1.0);
            col.g += (float)(lava * 0.45);
            col.b += (float)(lava * 0.08);
            c.px[(size_t)y * TEX + x] = col;
        }
    return finish(c);
}

painted paint_light_sprite()
{
    // Soft round light with a warm core and a small glint above the centre. The top byte carries the brightness as
    // alpha for readers that blend; the demo adds all four bytes.
    painted p;
    p.width = 32;
    p.height = 32;
    p.pixels.resize(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double dx = (x + 0.5 - 16.0) / 16.0, dy = (y + 0.5 - 16.0) / 16.0;
            double d = std::sqrt(dx * dx + dy * dy);
            double glint = std::exp(-(dx * dx + (dy + 0.38) * (dy + 0.38)) * 90.0) * 0.2; // above the centre
            double i = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 2.2) * 0.85 + std::exp(-d * d * 40.0) * 0.3 + glint;
            i = std::min(1.0, i);
            auto q = [](double v) { return (uint32_t)std::clamp(v * 255.0 + 0.5, 0.0, 255.0); };
            uint32_t r = q(i), g = q(i * 0.92), b = q(i * 0.78), a = q(i);
            p.pixels[(size_t)y * 32 + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return p;
}
