// Shared look of the generated pictures.
#include "datagen/style.h"
#include "datagen/prng.h"

#include <cmath>

namespace style {

// Holds the shared gradients and paints glowing text, stars and lines. Each painter first draws
// coverage into a temporary mask as large as the canvas and then hands it to canvas calls that
// give it colour. Gradient stops run in rising order from 0 to 1.
const gradient_stop chrome[6] = {
    {0.0f, {0.85f, 0.95f, 1.0f}}, {0.45f, {0.25f, 0.45f, 0.95f}}, {0.5f, {1.0f, 1.0f, 1.0f}},
    {0.55f, {0.55f, 0.15f, 0.45f}}, {0.8f, {1.0f, 0.55f, 0.2f}},  {1.0f, {1.0f, 0.9f, 0.6f}},
};
const gradient_stop neon[3] = {{0.0f, {1, 1, 1}}, {0.5f, {1.0f, 0.6f, 0.95f}}, {1.0f, {1.0f, 0.2f, 0.7f}}};
const gradient_stop ice[3] = {{0.0f, {1, 1, 1}}, {0.6f, {0.6f, 0.95f, 1.0f}}, {1.0f, {0.2f, 0.6f, 1.0f}}};
const gradient_stop fire[3] = {{0.0f, {1.0f, 1.0f, 0.8f}}, {0.5f, {1.0f, 0.7f, 0.2f}}, {1.0f, {0.9f, 0.2f, 0.1f}}};

// stops must be the entry count of fill, since the pointer carries no length: 6 for chrome, 3 for
// the others.
void glow_text(canvas& c, const char* text, int cx, int y, int scale, int gap, float slant,
               rgb glow, float glow_gain, int glow_radius, const gradient_stop* fill, int stops)
{
    mask m = mask_make(c.width, c.height);
    font_draw_centred(m, text, cx, y, scale, gap, slant);
    canvas_glow_text(c, m, glow, glow_gain, glow_radius, fill, stops, y, y + FONT_CELL_H * scale - gap);
}

void starfield(canvas& c, uint32_t seed, int count, float brightness)
{
    datagen_prng p{seed};
    mask m = mask_make(c.width, c.height);
    for (int i = 0; i < count; ++i) {
        float x = (float)prng_range(p, 6, c.width - 6), y = (float)prng_range(p, 6, c.height - 6);
        // Cubing makes most stars faint: a draw of 0.5 gives 0.125 of the brightness.
        float level = (float)std::pow(prng_unit(p), 3.0) * brightness;
        mask_disc(m, x, y, 0.3f, 1.4f, level);
    }
    canvas_add_mask(c, m, {0.8f, 0.85f, 1.0f});
    // The sharp points are already on the canvas, so the mask can be blurred in place for the
    // halo.
    mask_blur(m, 2, 2);
    canvas_add_mask(c, m, {0.4f, 0.3f, 0.9f});
}

void glow_line(canvas& c, float x0, float y0, float x1, float y1, rgb colour, float gain)
{
    mask m = mask_make(c.width, c.height);
    mask_line(m, x0, y0, x1, y1, 0.6f);
    // Copied before blurring, so the core stays sharp.
    mask wide = m;
    mask_blur(wide, 4, 3);
    canvas_add_mask(c, wide, rgb_scale(colour, gain * 2.5f));
    canvas_add_mask(c, m, rgb_scale(rgb_mix(colour, white, 0.6f), gain));
}

} // namespace style
