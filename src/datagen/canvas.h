// Float RGB painting surface of the picture and texture painters.
// Channels are linear 0..1 (more while adding light); `canvas_pixels` clamps
// and packs them as 0xAARRGGBB with a top byte of the caller's choice.
#pragma once
#include <cstdint>
#include <vector>

struct rgb {
    float r, g, b;
};

inline rgb rgb_mix(rgb a, rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline rgb rgb_scale(rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline rgb rgb_hex(uint32_t c)
{
    return {(float)((c >> 16) & 255) / 255.0f, (float)((c >> 8) & 255) / 255.0f,
            (float)(c & 255) / 255.0f};
}

struct canvas {
    int width = 0, height = 0;
    std::vector<rgb> px;
};

// Grey-level coverage plane (text masks, glow masks, alpha maps), 0..1.
struct mask {
    int width = 0, height = 0;
    std::vector<float> v;
};

canvas canvas_make(int width, int height, rgb colour);
mask mask_make(int width, int height);

// Vertical gradient through stops (position 0..1, colour), stops sorted by position.
struct gradient_stop {
    float at;
    rgb colour;
};
rgb gradient_at(const gradient_stop* stops, int n, float t);
void canvas_vertical_gradient(canvas& c, const gradient_stop* stops, int n);

// Adds colour * coverage to every pixel (light).
void canvas_add_mask(canvas& c, const mask& m, rgb colour, int dx = 0, int dy = 0);
// Paints colour over the canvas with coverage as opacity.
void canvas_over_mask(canvas& c, const mask& m, rgb colour, int dx = 0, int dy = 0);
// Paints a vertical gradient through the mask's coverage (gradient spans rows y0..y1).
void canvas_over_mask_gradient(canvas& c, const mask& m, const gradient_stop* stops, int n,
                               int y0, int y1);

// Separable box blur, repeated passes approach a Gaussian; edges clamp.
void mask_blur(mask& m, int radius, int passes);
void canvas_blur(canvas& c, int radius, int passes);
// Soft disc of coverage (1 inside radius r0, fading to 0 at r1).
void mask_disc(mask& m, float cx, float cy, float r0, float r1, float level = 1.0f);
// Anti-aliased line of coverage with the given half width.
void mask_line(mask& m, float x0, float y0, float x1, float y1, float half_width, float level = 1.0f);
// Filled axis-aligned rectangle of coverage.
void mask_rect(mask& m, int x0, int y0, int x1, int y1, float level = 1.0f);
void mask_max(mask& dst, const mask& src);

// Glow look: blurred copies of the mask added in the glow colour, then the
// mask itself over the top in the core colour.
void canvas_glow_text(canvas& c, const mask& m, rgb glow, float glow_gain, int glow_radius,
                      const gradient_stop* core, int n, int y0, int y1);

// Packs to 0xAARRGGBB (top byte `alpha`); colours clamp to 0..255, rounding.
std::vector<uint32_t> canvas_pixels(const canvas& c, uint8_t alpha = 0);
// Packs the mask as a byte plane, rounding.
std::vector<uint8_t> mask_bytes(const mask& m);
