#include "image/blur.h"

#include "image/blur_simd.h"
#include "image/overlap.h"

#include <algorithm>
#include <cstdint>

namespace {

struct blur_geometry {
    int radius;
    int64_t dx;  // destination index = row_offset_512[y + dy] + x + dx
    int dy;
};

blur_geometry centred(int radius)
{
    const int r = std::clamp(radius, 0, BLUR_MAX_RADIUS);
    return {r, -(r / 2), 0};
}

blur_geometry shifted(int dx, int dy, int radius) { return {std::clamp(radius, 0, BLUR_MAX_RADIUS), dx, dy}; }

inline bool row_in_table(int64_t y) { return y >= 0 && y < ROW_OFFSET_512_ROWS; }

inline uint32_t read_or_black(const uint32_t* p, int64_t i, int64_t count)
{
    return i >= 0 && i < count ? p[i] : 0u;
}

// Exact division of a channel sum by n: q = (x * m) >> 40 with m = ceil(2^40 / n) equals
// x / n for every x <= 255 n as long as 255 n^2 < 2^40, which holds for n <= 65 536.
struct divider {
    uint64_t m;
    explicit divider(int n) : m(((uint64_t{1} << 40) + static_cast<uint64_t>(n) - 1) / static_cast<uint64_t>(n)) {}
    uint32_t operator()(uint32_t x) const { return static_cast<uint32_t>((x * m) >> 40); }
};

void blur_reference(gtex dst, gtex src, blur_geometry g)
{
    const int n = g.radius + 1;
    for (int y = 1; y < dst.height - 1 && row_in_table(y); ++y) {
        if (!row_in_table(int64_t{y} + g.dy))
            continue;
        const int64_t in_row = row_offset_512[y];
        const int64_t out_row = row_offset_512[y + g.dy];
        for (int x = 0; x < dst.width; ++x) {
            int32_t r = 0, gr = 0, b = 0;
            for (int64_t j = in_row + x - g.radius; j <= in_row + x; ++j) {
                const uint32_t p = read_or_black(src.alias, j, src.count);
                r += static_cast<int32_t>((p >> 16) & 0xFF);
                gr += static_cast<int32_t>((p >> 8) & 0xFF);
                b += static_cast<int32_t>(p & 0xFF);
            }
            const int64_t out = out_row + x + g.dx;
            if (out >= 0 && out < dst.count)
                dst.pixels[out] = (static_cast<uint32_t>(r / n) << 16) | (static_cast<uint32_t>(gr / n) << 8) |
                                  static_cast<uint32_t>(b / n);
        }
    }
}

// Running sums: the window of x + 1 is that of x with one pixel in and one out. Along a
// 512-wide image the windows of consecutive rows continue one another, so the sum is
// started once and carried; otherwise it is restarted at each row. Rows whose reads and
// writes all fall inside the images take this unchecked loop.
void blur_row(uint32_t* out, const uint32_t* in, int64_t in_row, int width, int n, const divider& div,
              uint32_t& sr, uint32_t& sg, uint32_t& sb)
{
    const uint32_t* add = in + in_row;
    const uint32_t* drop = add - n;
    for (int x = 0; x < width; ++x) {
        const uint32_t a = add[x], d = drop[x];
        // unsigned wrap is harmless: every sum ends in 0 .. 255 n
        sr += ((a >> 16) & 0xFF) - ((d >> 16) & 0xFF);
        sg += ((a >> 8) & 0xFF) - ((d >> 8) & 0xFF);
        sb += (a & 0xFF) - (d & 0xFF);
        out[x] = (div(sr) << 16) | (div(sg) << 8) | div(sb);
    }
}

bool share_pixels(gtex a, gtex b) { return pixels_overlap(a.pixels, a.count, b.alias, b.count); }

void blur_fast(gtex dst, gtex src, blur_geometry g)
{
    if (share_pixels(dst, src)) {
        blur_reference(dst, src, g);
        return;
    }
    const int n = g.radius + 1;
    const int w = dst.width;
    if (w <= 0)
        return;
    const divider div(n);
    const float reciprocal = blur_reciprocal(n);
    const int64_t in_count = src.count > 0 ? src.count : 0;
    uint32_t sr = 0, sg = 0, sb = 0;
    int64_t next_start = -1; // source index whose window the running sums hold, minus one
    for (int y = 1; y < dst.height - 1 && row_in_table(y); ++y) {
        if (!row_in_table(int64_t{y} + g.dy))
            continue;
        const int64_t in_row = row_offset_512[y];
        const int64_t out_start = row_offset_512[y + g.dy] + g.dx;
        if (in_row != next_start) {
            // Sums of the window ending just before this row's first pixel.
            sr = sg = sb = 0;
            for (int64_t j = in_row - n; j < in_row; ++j) {
                const uint32_t p = read_or_black(src.alias, j, in_count);
                sr += (p >> 16) & 0xFF;
                sg += (p >> 8) & 0xFF;
                sb += p & 0xFF;
            }
        }
        next_start = in_row + w;
        const bool reads_inside = in_row - n >= 0 && in_row + w <= in_count;
        const bool writes_inside = out_start >= 0 && out_start + w <= dst.count;
        if (reads_inside && writes_inside) {
            const uint32_t* add = src.alias + in_row;
            if (n <= BLUR_SIMD_MAX_N) {
                int32_t sums[4] = {static_cast<int32_t>(sb), static_cast<int32_t>(sg), static_cast<int32_t>(sr), 0};
                if (blur_span_simd(dst.pixels + out_start, add, add - n, w, reciprocal, sums)) {
                    sb = static_cast<uint32_t>(sums[0]);
                    sg = static_cast<uint32_t>(sums[1]);
                    sr = static_cast<uint32_t>(sums[2]);
                    continue;
                }
            }
            blur_row(dst.pixels + out_start, src.alias, in_row, w, n, div, sr, sg, sb);
            continue;
        }
        // Edge row: read with bounds, then write only the part inside the destination.
        for (int x = 0; x < w; ++x) {
            const int64_t j = in_row + x;
            const uint32_t add = read_or_black(src.alias, j, in_count);
            const uint32_t drop = read_or_black(src.alias, j - n, in_count);
            sr += ((add >> 16) & 0xFF) - ((drop >> 16) & 0xFF);
            sg += ((add >> 8) & 0xFF) - ((drop >> 8) & 0xFF);
            sb += (add & 0xFF) - (drop & 0xFF);
            const int64_t o = out_start + x;
            if (o >= 0 && o < dst.count)
                dst.pixels[o] = (div(sr) << 16) | (div(sg) << 8) | div(sb);
        }
    }
}

} // namespace

void gtex_blur_horizontal(gtex dst, gtex src, int radius) { blur_fast(dst, src, centred(radius)); }

void gtex_blur_shifted(gtex dst, gtex src, int dx, int dy, int radius)
{
    blur_fast(dst, src, shifted(dx, dy, radius));
}

void gtex_blur_horizontal_reference(gtex dst, gtex src, int radius) { blur_reference(dst, src, centred(radius)); }

void gtex_blur_shifted_reference(gtex dst, gtex src, int dx, int dy, int radius)
{
    blur_reference(dst, src, shifted(dx, dy, radius));
}
