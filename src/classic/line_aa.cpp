// draw_line_aa steps along its longer axis: end points in 24.8, the cross-axis
// position in 16.16 with slope ((d_minor * 256) / d_major) * 256, one division per
// line and one addition per step. At each step f is the 16.16 fraction; the pixel
// at the truncated position gets weight f >> 8 and its neighbour (0xFFFF - f) >> 8.
//
// A pixel (row, column) is index row * 512 + column, read from row_offset_512 for
// rows 0..383; it is drawn only when pixel_index_valid holds, so columns just off
// either side wrap into the neighbouring row. Rows outside the table draw nothing.
// The main-axis loop is cut to the steps that can reach a valid index, which
// leaves every written pixel as the full loop would write it.
#include "classic/line_aa.h"

#include "classic/trunc.h"
#include "image/gtex.h"

#include <algorithm>

line_clip_rect line_clip_window = {0, 0, 0, 0};

int pixel_index_valid(int index)
{
    return (index > 0 && index < 147456) ? 1 : 0;
}

namespace {

constexpr int64_t VIEW_PIXELS = 147456;

struct aa_colour {
    int32_t r, g, b;
};

// Old channels p, weight w: red and green floor((w * c + 256 * p) / 512), blue
// floor((floor(w * c / 256) + p) / 2): the average of the old channel and the line
// colour scaled by w / 256. The result has a top byte of 0.
inline void blend(uint32_t* pixels, int64_t row, int64_t column, int32_t w, aa_colour c)
{
    if (row < 0 || row >= ROW_OFFSET_512_ROWS)
        return;
    const int64_t index = row_offset_512[row] + column;
    if (index <= 0 || index >= VIEW_PIXELS)
        return;
    const uint32_t p = pixels[index];
    const int32_t pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
    const uint32_t nr = static_cast<uint32_t>((w * c.r + 256 * pr) >> 9);
    const uint32_t ng = static_cast<uint32_t>((w * c.g + 256 * pg) >> 9);
    const uint32_t nb = static_cast<uint32_t>(((w * c.b) >> 8) + pb) >> 1;
    pixels[index] = (nr << 16) | (ng << 8) | nb;
}

int32_t channel(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

void draw_line_aa(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g, int b)
{
    const aa_colour colour{channel(r), channel(g), channel(b)};
    int64_t X0 = trunc_i32(x0 * 256.0f), Y0 = trunc_i32(y0 * 256.0f);
    int64_t X1 = trunc_i32(x1 * 256.0f), Y1 = trunc_i32(y1 * 256.0f);
    int64_t dx = X1 - X0, dy = Y1 - Y0;

    if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy)) { // along x
        if (X0 > X1) {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
            dx = -dx;
            dy = -dy;
        }
        const int64_t slope = ((dy * 256) / dx) * 256;
        const int64_t first = X0 >> 8;
        // Rows -1..383 with any column can only reach indices 1..147455 for
        // columns in this range.
        const int64_t start = std::max(first, int64_t{1} - 383 * 512);
        const int64_t end = std::min(X1 >> 8, VIEW_PIXELS + 512);
        int64_t y = Y0 * 256 + slope * (start - first);
        for (int64_t x = start; x < end; ++x) {
            const int32_t f = static_cast<int32_t>(y & 0xFFFF);
            const int64_t row = y >> 16;
            blend(pixels, row, x, f >> 8, colour);
            blend(pixels, row + 1, x, (0xFFFF - f) >> 8, colour);
            y += slope;
        }
        return;
    }

    // along y (|dx| <= |dy|)
    if (Y0 > Y1) {
        std::swap(X0, X1);
        std::swap(Y0, Y1);
        dx = -dx;
        dy = -dy;
    }
    const int64_t slope = dy == 0 ? 0 : ((dx * 256) / dy) * 256;
    const int64_t first = Y0 >> 8;
    const int64_t start = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(Y1 >> 8, ROW_OFFSET_512_ROWS);
    int64_t x = X0 * 256 + slope * (start - first);
    for (int64_t y = start; y < end; ++y) {
        const int32_t f = static_cast<int32_t>(x & 0xFFFF);
        const int64_t column = x >> 16;
        blend(pixels, y, column, f >> 8, colour);
        blend(pixels, y, column + 1, (0xFFFF - f) >> 8, colour); // index + 1
        x += slope;
    }
}

void set_line_clip(int x_min, int x_max, int y_max, int y_min)
{
    line_clip_window = {x_min, x_max, y_max, y_min};
}

namespace {

constexpr int CLIP_ABOVE = 1, CLIP_BELOW = 2, CLIP_LEFT = 4, CLIP_RIGHT = 8;

struct clip_box {
    float x_min, x_max, y_max, y_min;
};

int outcode(const clip_box& w, float x, float y)
{
    int code = 0;
    if (y < w.y_min)
        code = CLIP_ABOVE;
    else if (y > w.y_max)
        code = CLIP_BELOW;
    if (x < w.x_min)
        code |= CLIP_LEFT;
    else if (x > w.x_max)
        code |= CLIP_RIGHT;
    return code;
}

// A well-formed clip resolves each end point in at most two passes; float rounding
// at a corner could in principle make an end point flip between two edges, so the
// loop gives up (draws nothing) after this many passes.
constexpr int CLIP_MAX_PASSES = 16;

} // namespace

void draw_line_aa_clipped(uint32_t* pixels, float x0, float y0, float x1, float y1, int r, int g,
                          int b)
{
    const clip_box w{static_cast<float>(line_clip_window.x_min), static_cast<float>(line_clip_window.x_max),
                     static_cast<float>(line_clip_window.y_max), static_cast<float>(line_clip_window.y_min)};
    int c0 = outcode(w, x0, y0), c1 = outcode(w, x1, y1);
    for (int pass = 0; (c0 | c1) != 0; ++pass) {
        if ((c0 & c1) != 0 || pass == CLIP_MAX_PASSES)
            return;
        const int c = c0 != 0 ? c0 : c1;
        float x = 0.0f, y = 0.0f;
        if (c & CLIP_ABOVE) {
            x = x0 + (w.y_min - y0) * (x1 - x0) / (y1 - y0);
            y = w.y_min;
        } else if (c & CLIP_BELOW) {
            x = x0 + (w.y_max - y0) * (x1 - x0) / (y1 - y0);
            y = w.y_max;
        }
        // A corner code is resolved at the vertical edge first; this point replaces
        // the one above, and the horizontal edge follows on a later pass.
        if (c & CLIP_LEFT) {
            y = y0 + (w.x_min - x0) * (y1 - y0) / (x1 - x0);
            x = w.x_min;
        } else if (c & CLIP_RIGHT) {
            y = y0 + (w.x_max - x0) * (y1 - y0) / (x1 - x0);
            x = w.x_max;
        }
        if (c == c0) {
            x0 = x;
            y0 = y;
            c0 = outcode(w, x0, y0);
        } else {
            x1 = x;
            y1 = y;
            c1 = outcode(w, x1, y1);
        }
    }
    draw_line_aa(pixels, x0, y0, x1, y1, r, g, b);
}
