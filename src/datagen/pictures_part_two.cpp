// Pictures of part two and the end: credits, the viewfinder frame, the
// greetings and the accident overlay (each with its alpha levels), and the
// closing card.
#include "datagen/pictures.h"
#include "datagen/style.h"

#include <algorithm>
#include <cmath>

namespace {

painted finish(const canvas& c, uint8_t alpha = 0)
{
    painted p;
    p.width = c.width;
    p.height = c.height;
    p.pixels = canvas_pixels(c, alpha);
    return p;
}

// Levels as the top byte of black pixels, the layout the alpha files carry.
painted finish_alpha(const mask& m)
{
    painted p;
    p.width = m.width;
    p.height = m.height;
    std::vector<uint8_t> b = mask_bytes(m);
    p.pixels.resize(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        p.pixels[i] = (uint32_t)b[i] << 24;
    return p;
}

canvas black_frame() { return canvas_make(PICTURE_W, PICTURE_H, style::black); }

// Text lines of the greetings, shared by the colours and the alpha levels.
const char* const greet_lines[] = {
    "HELLO TO EVERY CODER,",
    "PIXEL ARTIST AND MUSICIAN",
    "WHO STILL PUTS PIXELS",
    "ON THE SCREEN BY HAND.",
    "KEEP THE SCENE ALIVE!",
};
constexpr int GREET_LINES = 5;

void greet_masks(mask& text, mask& title)
{
    text = mask_make(PICTURE_W, PICTURE_H);
    title = mask_make(PICTURE_W, PICTURE_H);
    font_draw_centred(title, "GREETINGS", 256, 62, 5, 1, 0.6f);
    for (int i = 0; i < GREET_LINES; ++i)
        font_draw_centred(text, greet_lines[i], 256, 124 + i * 22, 2, 0, 0.0f);
}

// Rounded panel behind the greetings.
mask greet_panel()
{
    mask p = mask_make(PICTURE_W, PICTURE_H);
    mask_rect(p, 70, 46, 442, 246, 1.0f);
    mask_blur(p, 6, 2);
    return p;
}

// Hazard bands of the accident overlay: rows [y0, y1) with diagonal stripes.
void hazard_band(mask& stripes, mask& band, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < PICTURE_W; ++x) {
            band.v[(size_t)y * PICTURE_W + x] = 1.0f;
            int d = (x + y) % 40;
            stripes.v[(size_t)y * PICTURE_W + x] = d < 20 ? 1.0f : 0.0f;
        }
}

} // namespace

painted paint_credits()
{
    canvas c = black_frame();
    struct credit {
        const char* role;
        const char* who;
    };
    const credit credits[] = {
        {"CODE", "THE VELMAR DEMOSYSTEM"},
        {"GRAPHICS", "PAINTED BY ITS OWN CODE"},
        {"MUSIC", "SYNTHESIZED AT BUILD TIME"},
    };
    for (int i = 0; i < 3; ++i) {
        int y = 70 + i * 56;
        style::glow_text(c, credits[i].role, 256, y, 2, 0, 0.4f, style::amber, 0.6f, 3, style::fire, 3);
        style::glow_text(c, credits[i].who, 256, y + 20, 2, 0, 0.0f, style::cyan, 0.5f, 3, style::ice, 3);
    }
    // Keep it gentle: the picture is added over the video.
    for (rgb& p : c.px)
        p = rgb_scale(p, 0.85f);
    return finish(c);
}

painted paint_hum()
{
    // Everything exactly black is see-through; everything else covers the clip.
    canvas c = black_frame();
    const gradient_stop bezel[4] = {{0.0f, {0.32f, 0.30f, 0.38f}}, {0.08f, {0.14f, 0.13f, 0.18f}},
                                    {0.92f, {0.10f, 0.09f, 0.13f}}, {1.0f, {0.26f, 0.24f, 0.30f}}};
    const int border = 14, radius = 22;
    for (int y = 0; y < PICTURE_H; ++y)
        for (int x = 0; x < PICTURE_W; ++x) {
            // Inside the rounded opening?
            int ix = std::clamp(x, border + radius, PICTURE_W - 1 - border - radius);
            int iy = std::clamp(y, border + radius, PICTURE_H - 1 - border - radius);
            float d = std::hypot((float)(x - ix), (float)(y - iy));
            if (d <= (float)radius)
                continue;
            rgb col = gradient_at(bezel, 4, (float)y / (PICTURE_H - 1));
            float edge = std::clamp(d - radius, 0.0f, 3.0f) / 3.0f; // bevel at the opening
            col = rgb_mix({0.45f, 0.42f, 0.55f}, col, edge);
            c.px[(size_t)y * PICTURE_W + x] = col;
        }
    // Viewfinder marks inside the opening, drawn bright so that they never key out.
    mask marks = mask_make(PICTURE_W, PICTURE_H);
    font_draw(marks, "PLAY", 44, 36, 2, 0, 0.0f);
    mask_line(marks, 100, 38, 100, 48, 1.0f);
    mask_line(marks, 100, 38, 108, 43, 1.0f);
    mask_line(marks, 100, 48, 108, 43, 1.0f);
    font_draw(marks, "HUM-1", 410, 36, 2, 0, 0.0f);
    font_draw(marks, "SP 00:17", 44, 238, 2, 0, 0.0f);
    // Battery.
    mask_rect(marks, 420, 238, 458, 240);
    mask_rect(marks, 420, 250, 458, 252);
    mask_rect(marks, 420, 238, 422, 252);
    mask_rect(marks, 456, 238, 458, 252);
    mask_rect(marks, 458, 242, 461, 248);
    mask_rect(marks, 424, 242, 446, 248);
    // Centre cross.
    mask_line(marks, 248, 144, 264, 144, 0.6f);
    mask_line(marks, 256, 136, 256, 152, 0.6f);
    for (size_t i = 0; i < marks.v.size(); ++i)
        if (marks.v[i] > 0.02f)
            c.px[i] = rgb_mix({0.1f, 0.1f, 0.1f}, {0.92f, 0.95f, 0.9f}, std::min(1.0f, marks.v[i]));
    mask rec = mask_make(PICTURE_W, PICTURE_H);
    mask_disc(rec, 458, 62, 4.5f, 5.5f);
    for (size_t i = 0; i < rec.v.size(); ++i)
        if (rec.v[i] > 0.02f)
            c.px[i] = rgb_mix({0.15f, 0.0f, 0.0f}, {1.0f, 0.15f, 0.1f}, rec.v[i]);
    return finish(c);
}

painted paint_greets()
{
    canvas c = canvas_make(PICTURE_W, PICTURE_H, {0.04f, 0.02f, 0.10f});
    const gradient_stop panel_bg[2] = {{0.0f, {0.10f, 0.04f, 0.22f}}, {1.0f, {0.02f, 0.02f, 0.08f}}};
    canvas_vertical_gradient(c, panel_bg, 2);
    mask text, title;
    greet_masks(text, title);
    canvas_glow_text(c, title, style::magenta, 1.0f, 6, style::neon, 3, 62, 62 + 34);
    canvas_glow_text(c, text, style::violet, 0.7f, 3, style::ice, 3, 124, 124 + 5 * 22);
    return finish(c);
}

painted paint_greets_alpha()
{
    mask text, title;
    greet_masks(text, title);
    mask a = greet_panel();
    for (float& v : a.v)
        v *= 0.62f; // the panel darkens what lies behind it
    mask_max(text, title);
    mask glow = text;
    mask_blur(glow, 3, 2);
    for (size_t i = 0; i < a.v.size(); ++i)
        a.v[i] = std::max(a.v[i], std::min(1.0f, std::max(text.v[i], glow.v[i] * 1.5f)));
    return finish_alpha(a);
}

painted paint_accident()
{
    canvas c = black_frame();
    mask stripes = mask_make(PICTURE_W, PICTURE_H), band = mask_make(PICTURE_W, PICTURE_H);
    hazard_band(stripes, band, 0, 22);
    hazard_band(stripes, band, 252, 288);
    canvas_over_mask(c, band, {0.08f, 0.06f, 0.02f});
    canvas_over_mask(c, stripes, {1.0f, 0.78f, 0.1f});
    mask label = mask_make(PICTURE_W, PICTURE_H);
    mask_rect(label, 136, 256, 376, 284);
    canvas_over_mask(c, label, {0.06f, 0.05f, 0.04f});
    style::glow_text(c, "HAPPY ACCIDENT NO.1", 256, 263, 2, 0, 0.0f, style::amber, 0.8f, 3, style::fire, 3);
    style::glow_text(c, "CAUTION: LOOSE TORI", 256, 30, 1, 0, 0.0f, style::amber, 0.8f, 2, style::fire, 3);
    return finish(c);
}

painted paint_accident_alpha()
{
    mask a = mask_make(PICTURE_W, PICTURE_H);
    mask stripes = mask_make(PICTURE_W, PICTURE_H), band = mask_make(PICTURE_W, PICTURE_H);
    hazard_band(stripes, band, 0, 22);
    hazard_band(stripes, band, 252, 288);
    for (size_t i = 0; i < a.v.size(); ++i)
        a.v[i] = band.v[i] * (0.55f + 0.4f * stripes.v[i]);
    mask label = mask_make(PICTURE_W, PICTURE_H);
    mask_rect(label, 136, 256, 376, 284);
    mask_max(a, label);
    mask small = mask_make(PICTURE_W, PICTURE_H);
    font_draw_centred(small, "CAUTION: LOOSE TORI", 256, 30, 1, 0, 0.0f);
    mask_blur(small, 1, 1);
    for (float& v : small.v)
        v = std::min(1.0f, v * 2.5f);
    mask_max(a, small);
    return finish_alpha(a);
}

painted paint_violence()
{
    // Added over the advisory card in the closing part: two more lines for the
    // card's empty rows below "RATED V FOR VECTORS", so the two read as one card.
    canvas c = black_frame();
    const gradient_stop red[3] = {{0.0f, {1.0f, 0.9f, 0.85f}}, {0.5f, {1.0f, 0.45f, 0.4f}},
                                  {1.0f, {0.9f, 0.1f, 0.25f}}};
    style::glow_text(c, "ALSO: MILD VIOLENCE AGAINST", 256, 206, 2, 0, 0.0f, {1.0f, 0.1f, 0.2f}, 0.8f, 3,
                     red, 3);
    style::glow_text(c, "INNOCENT POLYGONS", 256, 224, 2, 0, 0.0f, {1.0f, 0.1f, 0.2f}, 0.8f, 3, red, 3);
    return finish(c);
}
