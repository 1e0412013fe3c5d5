#include "image/zoom_blit.h"

#include "image/overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <vector>

namespace {

float step_of(int a, int b, int size) { return static_cast<float>((static_cast<double>(b) - a) / size); }

// (int) of a double, without the undefined behaviour of values beyond int's range.
inline int64_t trunc_to_int(double v)
{
    v = std::clamp(v, -4.0e18, 4.0e18);
    return static_cast<int64_t>(v);
}

inline int64_t clamp_index(int64_t i, int64_t last) { return i < 0 ? 0 : (i > last ? last : i); }

} // namespace

void gtex_zoom_reference(gtex dst, gtex src, int x0, int y0, int x1, int y1)
{
    if (dst.width <= 0 || dst.height <= 0 || src.count <= 0)
        return;
    const float fx = step_of(x0, x1, dst.width), fy = step_of(y0, y1, dst.height);
    const int64_t last = src.count - 1;
    int64_t k = 0;
    double v = 0;
    for (int y = 0; y < dst.height && k < dst.count; ++y) {
        double u = 0;
        const int64_t row = trunc_to_int(v) + y0;
        for (int x = 0; x < dst.width && k < dst.count; ++x) {
            dst.pixels[k++] = src.pixels[clamp_index(row * src.width + trunc_to_int(u) + x0, last)];
            u += fx;
        }
        v += fy;
    }
}

void gtex_zoom(gtex dst, gtex src, int x0, int y0, int x1, int y1)
{
    if (dst.width <= 0 || dst.height <= 0 || src.count <= 0)
        return;
    // The block copies and the repeat of the row above assume a source that the
    // writes leave alone; images that share pixels go pixel by pixel.
    if (pixels_overlap(dst.pixels, dst.count, src.pixels, src.count)) {
        gtex_zoom_reference(dst, src, x0, y0, x1, y1);
        return;
    }
    const float fx = step_of(x0, x1, dst.width), fy = step_of(y0, y1, dst.height);
    // The running sums are exact: fx carries 24 significant bits, so k * fx needs fewer
    // than 53 for any k below 2^29 and no partial sum rounds. The k-th sum is therefore
    // k * fx, and one column table serves every row.
    std::vector<int64_t> column(static_cast<size_t>(dst.width));
    int64_t cmin = INT64_MAX, cmax = INT64_MIN;
    for (int x = 0; x < dst.width; ++x) {
        const int64_t c = trunc_to_int(static_cast<double>(x) * static_cast<double>(fx)) + x0;
        column[static_cast<size_t>(x)] = c;
        cmin = std::min(cmin, c);
        cmax = std::max(cmax, c);
    }
    const int64_t last = src.count - 1;
    // Columns that step by exactly one form runs copied as blocks; worth it when the
    // runs are long (a zoom that enlarges only a little), not for pixel doubling.
    struct run {
        int x, length;
        int64_t column;
    };
    std::vector<run> runs;
    for (int x = 0; x < dst.width; ++x) {
        const int64_t c = column[static_cast<size_t>(x)];
        if (!runs.empty() && runs.back().column + runs.back().length == c)
            ++runs.back().length;
        else
            runs.push_back({x, 1, c});
    }
    const bool use_runs = runs.size() * 8 <= static_cast<size_t>(dst.width);
    // Pixel doubling (column x reads cmin + x / 2, the video's enlargement) takes
    // each source pixel twice by unpacking four at a time.
    bool doubling = dst.width % 2 == 0;
    for (int x = 0; doubling && x < dst.width; ++x)
        doubling = column[static_cast<size_t>(x)] == cmin + x / 2;
    uint32_t* out = dst.pixels;
    int64_t left = dst.count;
    int64_t previous_row = INT64_MIN;
    for (int y = 0; y < dst.height && left > 0; ++y) {
        const int64_t row = (trunc_to_int(static_cast<double>(y) * static_cast<double>(fy)) + y0) * src.width;
        const int n = static_cast<int>(std::min<int64_t>(dst.width, left));
        const uint32_t* in = src.pixels;
        if (row == previous_row) { // an enlarged row repeats the one above it
            std::memcpy(out, out - dst.width, static_cast<size_t>(n) * 4);
            out += n;
            left -= n;
            continue;
        }
        previous_row = row;
        if (row + cmin >= 0 && row + cmax <= last) {
            const uint32_t* base = in + row;
            if (doubling && n == dst.width) {
                const uint32_t* from = base + cmin;
                int x = 0;
                for (; x + 8 <= n; x += 8) {
                    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x / 2));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(four, four));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi32(four, four));
                }
                for (; x < n; ++x)
                    out[x] = from[x / 2];
            } else if (use_runs && n == dst.width) {
                for (const run& r : runs)
                    std::memcpy(out + r.x, base + r.column, static_cast<size_t>(r.length) * 4);
            } else {
                const int64_t* col = column.data();
                for (int x = 0; x < n; ++x)
                    out[x] = base[col[x]];
            }
        } else {
            for (int x = 0; x < n; ++x)
                out[x] = in[clamp_index(row + column[static_cast<size_t>(x)], last)];
        }
        out += n;
        left -= n;
    }
}
