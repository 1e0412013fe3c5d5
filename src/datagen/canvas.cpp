// Painting operations of the float canvas and the coverage mask.
#include "datagen/canvas.h"

#include <algorithm>
#include <cmath>

// Paints into row-major float planes where pixel (x, y) sits at y * width + x. Shapes go into a
// mask, the mask may be blurred, and it then reaches a canvas either as added light or as opacity.
// Shapes merge by maximum, so overlapping strokes do not brighten each other, while light sums and
// may pass 1. Colours stay unclamped until they are packed to bytes at the end.
canvas canvas_make(int width, int height, rgb colour)
{
    canvas c;
    c.width = width;
    c.height = height;
    c.px.assign((size_t)width * height, colour);
    return c;
}

mask mask_make(int width, int height)
{
    mask m;
    m.width = width;
    m.height = height;
    m.v.assign((size_t)width * height, 0.0f);
    return m;
}

rgb gradient_at(const gradient_stop* stops, int n, float t)
{
    // Reads the first stop unconditionally, so n must be at least 1. Positions before the first or
    // after the last stop take that end's colour.
    if (t <= stops[0].at)
        return stops[0].colour;
    for (int i = 1; i < n; ++i)
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            // Earlier stops failed the test, so t lies past stop i - 1. With stops at 0.45 and
            // 0.85, t = 0.65 gives 0.2 / 0.4 = 0.5, an even mix. Two stops at one position make a
            // hard edge.
            float k = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
            return rgb_mix(stops[i - 1].colour, stops[i].colour, k);
        }
    return stops[n - 1].colour;
}

void canvas_vertical_gradient(canvas& c, const gradient_stop* stops, int n)
{
    for (int y = 0; y < c.height; ++y) {
        // Dividing by height - 1 puts the bottom row exactly on t = 1.
        rgb col = gradient_at(stops, n, (float)y / (float)(c.height - 1));
        for (int x = 0; x < c.width; ++x)
            c.px[(size_t)y * c.width + x] = col;
    }
}

void canvas_add_mask(canvas& c, const mask& m, rgb colour, int dx, int dy)
{
    for (int y = 0; y < m.height; ++y) {
        int ty = y + dy;
        // Rows and columns shifted off the canvas are skipped, so the mask may be larger than the
        // canvas or hang over any edge.
        if (ty < 0 || ty >= c.height)
            continue;
        for (int x = 0; x < m.width; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= c.width)
                continue;
            float k = m.v[(size_t)y * m.width + x];
            rgb& p = c.px[(size_t)ty * c.width + tx];
            p.r += colour.r * k;
            p.g += colour.g * k;
            p.b += colour.b * k;
        }
    }
}

void canvas_over_mask(canvas& c, const mask& m, rgb colour, int dx, int dy)
{
    for (int y = 0; y < m.height; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= c.height)
            continue;
        for (int x = 0; x < m.width; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= c.width)
                continue;
            // Coverage above 1 would push the mix past the target colour, so it is capped here;
            // the additive version needs no cap.
            float k = std::min(1.0f, m.v[(size_t)y * m.width + x]);
            rgb& p = c.px[(size_t)ty * c.width + tx];
            p = rgb_mix(p, colour, k);
        }
    }
}

void canvas_over_mask_gradient(canvas& c, const mask& m, const gradient_stop* stops, int n, int y0,
                               int y1)
{
    for (int y = 0; y < std::min(m.height, c.height); ++y) {
        // With y0 = 44 and y1 = 78, row 61 gives 17 / 34 = 0.5. An empty span uses the first stop
        // for every row.
        float t = y1 > y0 ? (float)(y - y0) / (float)(y1 - y0) : 0.0f;
        rgb col = gradient_at(stops, n, std::clamp(t, 0.0f, 1.0f));
        for (int x = 0; x < std::min(m.width, c.width); ++x) {
            float k = std::min(1.0f, m.v[(size_t)y * m.width + x]);
            rgb& p = c.px[(size_t)y * c.width + x];
            p = rgb_mix(p, col, k);
        }
    }
}

namespace {

// One box pass along rows (step 1) or columns (step width) with clamped edges.
template <typename T, typename Get, typename Set>
void box_pass(int length, int lines, int radius, bool along_rows, int width, std::vector<T>& data,
              Get get, Set set)
{
    // Results overwrite data in place while the window still needs old values, so each line is
    // read from a copy.
    std::vector<T> line((size_t)length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> size_t {
            return along_rows ? (size_t)l * width + i : (size_t)i * width + l;
        };
        for (int i = 0; i < length; ++i)
            line[(size_t)i] = data[at(i)];
        T acc = get(line[0], 0.0f);
        // Starts with the window centred on element 0: its radius + 1 positions at or before 0 all
        // clamp to line[0]. For radius 2 the sum is 3 * line[0] + line[1] + line[2], five samples
        // in all.
        acc = get(line[0], (float)(radius + 1));
        for (int i = 1; i <= radius; ++i)
            acc = set(acc, get(line[(size_t)std::min(i, length - 1)], 1.0f));
        float inv = 1.0f / (float)(2 * radius + 1);
        for (int i = 0; i < length; ++i) {
            data[at(i)] = get(acc, inv);
            // Slides the window by one, adding the entering sample and subtracting the leaving
            // one, so the cost per pixel does not grow with the radius.
            int add = std::min(i + radius + 1, length - 1);
            int sub = std::max(i - radius, 0);
            acc = set(acc, get(line[(size_t)add], 1.0f));
            acc = set(acc, get(line[(size_t)sub], -1.0f));
        }
    }
}

} // namespace

void mask_blur(mask& m, int radius, int passes)
{
    auto get = [](float v, float k) { return v * k; };
    auto set = [](float a, float b) { return a + b; };
    for (int p = 0; p < passes; ++p) {
        // The second pass works on the result of the first. Length and line count swap between
        // them, but the row stride stays the plane's width.
        box_pass<float>(m.width, m.height, radius, true, m.width, m.v, get, set);
        box_pass<float>(m.height, m.width, radius, false, m.width, m.v, get, set);
    }
}

void canvas_blur(canvas& c, int radius, int passes)
{
    auto get = [](rgb v, float k) { return rgb{v.r * k, v.g * k, v.b * k}; };
    auto set = [](rgb a, rgb b) { return rgb{a.r + b.r, a.g + b.g, a.b + b.b}; };
    for (int p = 0; p < passes; ++p) {
        box_pass<rgb>(c.width, c.height, radius, true, c.width, c.px, get, set);
        box_pass<rgb>(c.height, c.width, radius, false, c.width, c.px, get, set);
    }
}

void mask_disc(mask& m, float cx, float cy, float r0, float r1, float level)
{
    // The bounding box is clipped to the mask, so a disc partly or wholly outside is allowed.
    int x0 = std::max(0, (int)std::floor(cx - r1)), x1 = std::min(m.width - 1, (int)std::ceil(cx + r1));
    int y0 = std::max(0, (int)std::floor(cy - r1)), y1 = std::min(m.height - 1, (int)std::ceil(cy + r1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy);
            // Testing both radii first avoids a division by zero when they are equal. With r0 = 30
            // and r1 = 31.5, d = 30.75 gives 0.5.
            float k = d <= r0 ? 1.0f : d >= r1 ? 0.0f : (r1 - d) / (r1 - r0);
            float& v = m.v[(size_t)y * m.width + x];
            v = std::max(v, k * level);
        }
}

void mask_line(mask& m, float x0, float y0, float x1, float y1, float half_width, float level)
{
    // The extra pixel leaves room for the soft edge, which reaches half a pixel past half_width.
    float minx = std::min(x0, x1) - half_width - 1, maxx = std::max(x0, x1) + half_width + 1;
    float miny = std::min(y0, y1) - half_width - 1, maxy = std::max(y0, y1) + half_width + 1;
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    for (int y = std::max(0, (int)miny); y <= std::min(m.height - 1, (int)maxy); ++y)
        for (int x = std::max(0, (int)minx); x <= std::min(m.width - 1, (int)maxx); ++x) {
            float px = (float)x + 0.5f - x0, py = (float)y + 0.5f - y0;
            // Finds the nearest point on the segment as a fraction of its length. Clamping rounds
            // the ends, and a zero-length line becomes a dot.
            float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float d = std::hypot(px - t * dx, py - t * dy);
            // A one-pixel ramp centred on the edge: for half_width 2, d = 1.5 gives 1, d = 2 gives
            // 0.5 and d = 2.5 gives 0.
            float k = std::clamp(half_width + 0.5f - d, 0.0f, 1.0f);
            float& v = m.v[(size_t)y * m.width + x];
            v = std::max(v, k * level);
        }
}

void mask_rect(mask& m, int x0, int y0, int x1, int y1, float level)
{
    // x1 and y1 are exclusive, so an empty or reversed rectangle paints nothing.
    for (int y = std::max(0, y0); y < std::min(m.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(m.width, x1); ++x) {
            float& v = m.v[(size_t)y * m.width + x];
            v = std::max(v, level);
        }
}

void mask_max(mask& dst, const mask& src)
{
    // Pairs elements by index, not by coordinate, so the two masks need the same width to line up.
    for (size_t i = 0; i < dst.v.size() && i < src.v.size(); ++i)
        dst.v[i] = std::max(dst.v[i], src.v[i]);
}

void canvas_glow_text(canvas& c, const mask& m, rgb glow, float glow_gain, int glow_radius,
                      const gradient_stop* core, int n, int y0, int y1)
{
    mask wide = m;
    mask_blur(wide, glow_radius, 3);
    canvas_add_mask(c, wide, rgb_scale(glow, glow_gain));
    // Starts again from the sharp mask, not the wide blur. A glow_radius of 12 gives a radius of 3
    // here, a bright rim inside the wide halo.
    mask tight = m;
    mask_blur(tight, std::max(1, glow_radius / 4), 2);
    canvas_add_mask(c, tight, rgb_scale(glow, glow_gain * 0.8f));
    // The core comes last so that it covers the light the glow added inside the letters.
    canvas_over_mask_gradient(c, m, core, n, y0, y1);
}

std::vector<uint32_t> canvas_pixels(const canvas& c, uint8_t alpha)
{
    std::vector<uint32_t> out(c.px.size());
    auto q = [](float v) -> uint32_t {
        // Adding 0.5 before truncation rounds: 0.5 becomes 128, and 1 becomes 255.5, cut to 255.
        float s = std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f;
        return (uint32_t)s;
    };
    for (size_t i = 0; i < c.px.size(); ++i)
        out[i] = ((uint32_t)alpha << 24) | (q(c.px[i].r) << 16) | (q(c.px[i].g) << 8) | q(c.px[i].b);
    return out;
}

std::vector<uint8_t> mask_bytes(const mask& m)
{
    std::vector<uint8_t> out(m.v.size());
    for (size_t i = 0; i < m.v.size(); ++i)
        out[i] = (uint8_t)(std::clamp(m.v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    return out;
}
