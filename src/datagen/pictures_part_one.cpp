// Pictures of part one: logo, "presents", the title, the advisory card, the
// cube's head-up display and the tide picture.
#include "datagen/classic_meshes.h"
#include "datagen/pictures.h"
#include "datagen/style.h"

#include <cmath>
#include <cstdio>

namespace {

// Paints six full frames from lines, discs, gradients and text. Each painter starts a canvas,
// gathers shapes in masks, puts a blurred copy of a mask on the canvas as its glow and then the
// sharp mask, and ends in finish, which turns the canvas into pixels. The two echoed pictures are
// dimmed just before that. Painters share no state, so they can run in any order. Positions are
// mostly plain numbers chosen for a 512 x 288 frame and do not follow a change of PICTURE_W or
// PICTURE_H.
constexpr float PI = 3.14159265f;

painted finish(const canvas& c)
{
    painted p;
    p.width = c.width;
    p.height = c.height;
    p.pixels = canvas_pixels(c, 0);
    return p;
}

canvas black_frame() { return canvas_make(PICTURE_W, PICTURE_H, style::black); }

// "presents" and the title are shown while part one feeds each frame back
// into the next (the zoom echo adds three quarters of the last frame, so a
// steady picture comes out about four times as bright): they are painted at
// a fraction of full brightness and reach it on screen.
void dim_for_echo(canvas& c, float k)
{
    for (rgb& p : c.px)
        p = rgb_scale(p, k);
}

} // namespace

painted paint_logo()
{
    canvas c = black_frame();
    // A ring behind the letters: the group's emblem.
    mask ring = mask_make(PICTURE_W, PICTURE_H);
    // Half-degree segments, the last ending at the full turn to close the ring. The height factor
    // 0.32 flattens it to an ellipse about 236 wide and 76 high, centred on (256, 118).
    for (int i = 0; i < 720; ++i) {
        float a0 = 2 * PI * i / 720, a1 = 2 * PI * (i + 1) / 720;
        mask_line(ring, 256 + 118 * std::cos(a0), 118 + 118 * 0.32f * std::sin(a0),
                  256 + 118 * std::cos(a1), 118 + 118 * 0.32f * std::sin(a1), 1.2f);
    }
    // mask_blur changes its mask in place, so the glow is made from a copy and the ring stays
    // sharp for the second add.
    mask ring_glow = ring;
    mask_blur(ring_glow, 6, 3);
    canvas_add_mask(c, ring_glow, rgb_scale(style::violet, 1.6f));
    canvas_add_mask(c, ring, rgb_scale(style::magenta, 0.7f));
    style::glow_text(c, "VELMAR", 256, 84, 10, 0, 0.0f, style::violet, 1.3f, 10, style::chrome, 6);
    style::glow_line(c, 96, 170, 416, 170, style::cyan, 0.6f);
    style::glow_text(c, "DEMOSYSTEM", 256, 186, 3, 1, 0.0f, style::cyan, 0.9f, 4, style::ice, 3);
    return finish(c);
}

painted paint_presents()
{
    canvas c = black_frame();
    style::glow_text(c, "PRESENTS", 256, 126, 5, 1, 0.0f, style::cyan, 1.1f, 6, style::ice, 3);
    style::glow_line(c, 60, 144, 128, 144, style::cyan, 0.5f);
    style::glow_line(c, 384, 144, 452, 144, style::cyan, 0.5f);
    // Dimming comes after all drawing, since it scales the pixels already on the canvas; anything
    // added later would keep its full brightness.
    dim_for_echo(c, 0.4f);
    return finish(c);
}

painted paint_title()
{
    canvas c = black_frame();
    style::starfield(c, 0x7171u, 160, 0.9f);
    style::glow_text(c, "PELIT", 256, 64, 16, 0, 0.9f, style::amber, 0.8f, 8, style::chrome, 6);
    style::glow_text(c, "A REALTIME SOFTWARE RENDERED DEMO", 256, 200, 2, 0, 0.0f, style::magenta, 0.9f,
                     3, style::neon, 3);
    style::glow_line(c, 120, 226, 392, 226, style::magenta, 0.5f);
    // This scales the stars and the underline together with the text, so their relative brightness
    // is kept.
    dim_for_echo(c, 0.4f);
    return finish(c);
}

painted paint_parental()
{
    const gradient_stop bg[3] = {
        {0.0f, {0.10f, 0.03f, 0.16f}}, {0.6f, {0.04f, 0.02f, 0.08f}}, {1.0f, {0.0f, 0.0f, 0.02f}}};
    canvas c = canvas_make(PICTURE_W, PICTURE_H, style::black);
    canvas_vertical_gradient(c, bg, 3);
    // Double frame.
    mask frame = mask_make(PICTURE_W, PICTURE_H);
    for (int k = 0; k < 2; ++k) {
        // The sides are inset by 34 and then 42 pixels, the top and bottom by 8 less: the outer
        // frame runs from y = 26 to y = 262, 26 above the lower edge.
        float in = 34.0f + 8.0f * k;
        mask_line(frame, in, in - 8, 512 - in, in - 8, 1.0f);
        mask_line(frame, 512 - in, in - 8, 512 - in, 288 - in + 8, 1.0f);
        mask_line(frame, 512 - in, 288 - in + 8, in, 288 - in + 8, 1.0f);
        mask_line(frame, in, 288 - in + 8, in, in - 8, 1.0f);
    }
    mask fg = frame;
    mask_blur(fg, 4, 2);
    canvas_add_mask(c, fg, rgb_scale(style::amber, 0.8f));
    canvas_over_mask(c, frame, style::amber);
    // Warning triangle with its mark.
    mask tri = mask_make(PICTURE_W, PICTURE_H);
    // The tip is at (256, 40) and the base at y = 80, from x = 232 to 280. The mark's positions
    // are offsets from the tip, so moving tx and ty moves the whole sign, but changing ts resizes
    // only the triangle.
    float tx = 256, ty = 40, ts = 40;
    mask_line(tri, tx, ty, tx - ts * 0.6f, ty + ts, 2.2f);
    mask_line(tri, tx - ts * 0.6f, ty + ts, tx + ts * 0.6f, ty + ts, 2.2f);
    mask_line(tri, tx + ts * 0.6f, ty + ts, tx, ty, 2.2f);
    mask_line(tri, tx, ty + 13, tx, ty + 27, 2.4f);
    mask_disc(tri, tx, ty + 33, 2.0f, 3.2f);
    mask tg = tri;
    mask_blur(tg, 5, 2);
    canvas_add_mask(c, tg, rgb_scale(style::amber, 1.0f));
    canvas_over_mask(c, tri, {1.0f, 0.85f, 0.4f});
    style::glow_text(c, "VIEWER ADVISORY", 256, 92, 3, 0, 0.0f, style::amber, 1.0f, 5, style::fire, 3);
    const char* lines[] = {"THIS PROGRAM CONTAINS FLASHING", "LIGHTS, LOUD SYNTHESIZERS AND",
                           "EXPLICIT SOFTWARE RENDERING."};
    for (int i = 0; i < 3; ++i)
        style::glow_text(c, lines[i], 256, 124 + i * 17, 2, 0, 0.0f, style::violet, 0.6f, 3, style::ice, 3);
    style::glow_text(c, "RATED V FOR VECTORS", 256, 180, 2, 0, 0.0f, style::magenta, 0.8f, 3, style::neon, 3);
    // Rows 204 to 240 stay empty: the closing part adds the violence notice there.
    return finish(c);
}

painted paint_cubev()
{
    canvas c = black_frame();
    mask hud = mask_make(PICTURE_W, PICTURE_H);
    // Corner brackets round the middle, where the cube spins.
    const float x0 = 150, y0 = 52, x1 = 362, y1 = 236, arm = 26;
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 2; ++sy) {
            float x = sx ? x1 : x0, y = sy ? y1 : y0;
            // The arms point inwards: the right-hand corners at x = 362 run back to 336, the
            // left-hand ones from 150 to 176.
            float dx = sx ? -arm : arm, dy = sy ? -arm : arm;
            mask_line(hud, x, y, x + dx, y, 1.0f);
            mask_line(hud, x, y, x, y + dy, 1.0f);
        }
    // Tick scale along the bottom.
    for (int i = 0; i <= 32; ++i) {
        // 33 ticks from x = 96 to 416, the ends of the base line below. Every fourth tick,
        // starting with the first, is 8 pixels long instead of 4.
        float x = 96 + i * 10.0f;
        mask_line(hud, x, 262, x, i % 4 ? 266.0f : 270.0f, 0.5f);
    }
    mask_line(hud, 96, 262, 416, 262, 0.5f);
    mask glow = hud;
    mask_blur(glow, 4, 2);
    canvas_add_mask(c, glow, rgb_scale(style::cyan, 0.9f));
    canvas_add_mask(c, hud, rgb_scale(style::cyan, 0.8f));
    style::glow_text(c, "CUBE V", 80, 18, 3, 0, 0.5f, style::cyan, 0.9f, 4, style::ice, 3);
    // The mesh is built only to be counted, so the figures on the display follow the real cube if
    // its geometry changes.
    mesh cube = classic_cube_mesh();
    char info[64];
    std::snprintf(info, sizeof info, "%d VERTICES", (int)cube.pos.size());
    style::glow_text(c, info, 430, 18, 1, 0, 0.0f, style::cyan, 0.7f, 2, style::ice, 3);
    std::snprintf(info, sizeof info, "%d FACES", (int)cube.faces.size());
    style::glow_text(c, info, 430, 30, 1, 0, 0.0f, style::cyan, 0.7f, 2, style::ice, 3);
    style::glow_text(c, "TARGET LOCKED", 256, 244, 1, 0, 0.0f, style::magenta, 0.8f, 2, style::neon, 3);
    return finish(c);
}

painted paint_corvetide()
{
    canvas c = black_frame();
    // A low sun cut by bands, over a tide of glowing wave lines.
    mask sun = mask_make(PICTURE_W, PICTURE_H);
    mask_disc(sun, 256, 150, 54, 56);
    for (int y = 112; y < 206; ++y) {
        // Bands are 7 rows high and the gaps start with the third, widening downwards: band 2
        // loses row 126, band 3 loses rows 133 and 134. From row 150 on everything is cleared,
        // which leaves a half sun standing on the horizon.
        int band = (y - 112) / 7;
        bool cut = band >= 2 && (y - 112) % 7 < 1 + band / 3;
        if (cut || y >= 150)
            for (int x = 0; x < PICTURE_W; ++x)
                sun.v[(size_t)y * PICTURE_W + x] = 0;
    }
    // The glow is copied after the cutting, so no light comes from the removed lower half.
    mask sg = sun;
    mask_blur(sg, 10, 3);
    canvas_add_mask(c, sg, rgb_scale(style::magenta, 0.8f));
    const gradient_stop sun_fill[3] = {{0.0f, {1.0f, 0.95f, 0.5f}}, {0.5f, {1.0f, 0.5f, 0.3f}},
                                       {1.0f, {0.9f, 0.1f, 0.5f}}};
    // The gradient spans rows 96 to 150, the visible half only, so its last colour is reached at
    // the horizon.
    canvas_over_mask_gradient(c, sun, sun_fill, 3, 96, 150);
    for (int k = 0; k < 9; ++k) {
        // The quadratic term spreads the lines towards the viewer: y is 156 for k = 0, 161.3 for k
        // = 1 and 271.2 for k = 8.
        float y = 156.0f + k * k * 1.3f + k * 4.0f;
        // Nearer waves are higher and longer: amplitude grows from 1 to 6.6 while frequency falls
        // from 0.045 to 0.021.
        float amp = 1.0f + k * 0.7f, freq = 0.045f - k * 0.003f;
        // Each line needs a fresh mask, because it is added in a colour of its own.
        mask wave = mask_make(PICTURE_W, PICTURE_H);
        // Each two-pixel segment ends where the next begins, and adding k to the phase keeps the
        // crests of neighbouring lines from lining up.
        for (int x = 0; x < PICTURE_W; x += 2)
            mask_line(wave, (float)x, y + amp * std::sin(x * freq + k), (float)x + 2,
                      y + amp * std::sin((x + 2) * freq + k), 0.5f);
        mask wg = wave;
        mask_blur(wg, 3, 2);
        rgb col = rgb_mix(style::cyan, style::violet, k / 8.0f);
        canvas_add_mask(c, wg, rgb_scale(col, 1.2f));
        canvas_add_mask(c, wave, rgb_scale(col, 0.8f));
    }
    style::glow_text(c, "CORVETIDE", 256, 36, 6, 1, 0.0f, style::magenta, 1.0f, 7, style::neon, 3);
    return finish(c);
}
