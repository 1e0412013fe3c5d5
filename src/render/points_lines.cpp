#include "render/points_lines.h"

#include "render/context.h"
#include "render/pixel_ops.h"

#include <cmath>
#include <cstdint>
#include <utility>

using render_px::trunc_int;

namespace {

inline bool in_target(int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < render_ctx.width && y < render_ctx.height;
}

// (old + w * c / 256) / 2 per channel, rounded down, top byte 0.
inline void blend_weighted(uint32_t* pixels, int64_t x, int64_t y, int32_t w, int r, int g, int b)
{
    if (!in_target(x, y))
        return;
    uint32_t& p = pixels[y * render_ctx.width + x];
    uint32_t old = p;
    uint32_t add = (static_cast<uint32_t>(w * r / 256) << 16) | (static_cast<uint32_t>(w * g / 256) << 8) |
                   static_cast<uint32_t>(w * b / 256);
    // Halved sums of the three fields at once: (a + b) >> 1 = (a >> 1) + (b >> 1) + (a & b & 1)
    // per field, the low bit of each field masked off before shifting so nothing crosses over.
    p = ((old & 0xFEFEFEu) >> 1) + ((add & 0xFEFEFEu) >> 1) + (old & add & 0x010101u);
}

inline int outcode(int x, int y) { return clip_outcode(x, y); }
inline int outcode(float x, float y) { return clip_outcode_f(x, y); }

// Cohen-Sutherland against the clip rectangle; each pass moves one end onto a
// bound. Integer ends use a 64-bit product before the truncating division.
// True with both ends inside.
template <class T, class W>
bool cut_to_rect(T& x0, T& y0, T& x1, T& y1)
{
    const render_context& r = render_ctx;
    int c0 = outcode(x0, y0), c1 = outcode(x1, y1);
    for (int pass = 0; pass < 16; ++pass) { // four passes per end suffice; the cap stops rounding loops
        if (c0 == 0 && c1 == 0)
            return true;
        if (c0 & c1)
            return false;
        int c = c0 ? c0 : c1;
        W X = 0, Y = 0;
        if (c & (OUTCODE_TOP | OUTCODE_BOTTOM)) {
            Y = static_cast<W>((c & OUTCODE_TOP) ? r.clip_top : r.clip_bottom);
            X = static_cast<W>(x0) + (Y - static_cast<W>(y0)) * (static_cast<W>(x1) - static_cast<W>(x0)) /
                                          (static_cast<W>(y1) - static_cast<W>(y0));
        }
        if (c & (OUTCODE_LEFT | OUTCODE_RIGHT)) {
            X = static_cast<W>((c & OUTCODE_LEFT) ? r.clip_left : r.clip_right);
            Y = static_cast<W>(y0) + (X - static_cast<W>(x0)) * (static_cast<W>(y1) - static_cast<W>(y0)) /
                                          (static_cast<W>(x1) - static_cast<W>(x0));
        }
        if (c0) {
            x0 = static_cast<T>(X);
            y0 = static_cast<T>(Y);
            c0 = outcode(x0, y0);
        } else {
            x1 = static_cast<T>(X);
            y1 = static_cast<T>(Y);
            c1 = outcode(x1, y1);
        }
    }
    return false;
}

} // namespace

void point_aa(uint32_t* pixels, float x, float y, render_rgb colour)
{
    const int32_t w = render_ctx.width, h = render_ctx.height;
    // floor(x) in 0 .. width and floor(y) in 0 .. height are accepted (NaN is not).
    if (!(x >= 0.0f && x < static_cast<float>(w) + 1.0f && y >= 0.0f && y < static_cast<float>(h) + 1.0f))
        return;
    const int32_t xi = static_cast<int32_t>(std::floor(x)), yi = static_cast<int32_t>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    struct tap {
        int32_t x, y;
        float weight;
    };
    const tap taps[4] = {
        {xi, yi, (1.0f - fx) * (1.0f - fy)},
        {xi + 1, yi, fx * (1.0f - fy)},
        {xi + 1, yi + 1, fx * fy},
        {xi, yi + 1, (1.0f - fx) * fy},
    };
    for (const tap& t : taps) {
        // Pixels right of the last column or below the last row are skipped
        // (row-major addressing would put them at the start of the next row).
        if (t.x >= w || t.y >= h)
            continue;
        uint32_t& p = pixels[t.y * w + t.x];
        int32_t ch[3] = {static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                         static_cast<int32_t>(p & 0xFF)};
        const int32_t c[3] = {colour.r, colour.g, colour.b};
        for (int k = 0; k < 3; ++k) {
            int32_t n = (ch[k] >> 1) + trunc_int(static_cast<float>(c[k]) * t.weight) / 2;
            ch[k] = n > 255 ? 255 : n;
        }
        p = (static_cast<uint32_t>(ch[0]) << 16) | (static_cast<uint32_t>(ch[1]) << 8) | static_cast<uint32_t>(ch[2]);
    }
}

void line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour)
{
    const int64_t w = render_ctx.width;
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    int64_t err = 0, x = x0, y = y0;
    if (adx > ady) {
        for (int64_t i = 0; i < adx; ++i) {
            err += ady;
            if (err >= adx) {
                err -= adx;
                y += sy;
            }
            if (in_target(x, y))
                pixels[y * w + x] = colour;
            x += sx;
        }
    } else {
        int64_t n = ady > 0 ? ady : 1; // at least once: a zero-length line plots (x0 + 1, y0)
        for (int64_t i = 0; i < n; ++i) {
            err += adx;
            if (err >= ady) {
                err -= ady;
                x += sx;
            }
            if (in_target(x, y))
                pixels[y * w + x] = colour;
            y += sy;
        }
    }
}

void line_clipped(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour)
{
    if (cut_to_rect<int, int64_t>(x0, y0, x1, y1))
        line(pixels, x0, y0, x1, y1, colour);
}

void line_aa(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b)
{
    // 24.8 ends; the walk is in 16.16.
    int64_t X0 = trunc_int(256.0f * x0), Y0 = trunc_int(256.0f * y0);
    int64_t X1 = trunc_int(256.0f * x1), Y1 = trunc_int(256.0f * y1);
    const int64_t adx = X1 > X0 ? X1 - X0 : X0 - X1, ady = Y1 > Y0 ? Y1 - Y0 : Y0 - Y1;
    if (adx <= ady) { // steep: one row at a time
        if (Y0 > Y1) {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
        }
        const int64_t step = Y1 == Y0 ? 0 : (((X1 - X0) * 256) / (Y1 - Y0)) * 256;
        int64_t x = X0 * 256;
        for (int64_t row = Y0 >> 8, end = Y1 >> 8; row < end; ++row) {
            const int64_t frac = x & 0xFFFF;
            blend_weighted(pixels, x >> 16, row, static_cast<int32_t>(frac >> 8), r, g, b);
            blend_weighted(pixels, (x >> 16) + 1, row, static_cast<int32_t>((65535 - frac) >> 8), r, g, b);
            x += step;
        }
    } else { // shallow: one column at a time
        if (X0 > X1) {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
        }
        const int64_t step = (((Y1 - Y0) * 256) / (X1 - X0)) * 256;
        int64_t y = Y0 * 256;
        for (int64_t col = X0 >> 8, end = X1 >> 8; col < end; ++col) {
            const int64_t frac = y & 0xFFFF;
            blend_weighted(pixels, col, y >> 16, static_cast<int32_t>(frac >> 8), r, g, b);
            blend_weighted(pixels, col, (y >> 16) + 1, static_cast<int32_t>((65535 - frac) >> 8), r, g, b);
            y += step;
        }
    }
}

void line_aa_clipped(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b)
{
    if (cut_to_rect<float, float>(x0, y0, x1, y1))
        line_aa(pixels, x0, y0, x1, y1, r, g, b);
}
