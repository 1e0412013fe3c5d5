#include "image/distort.h"

#include "image/gather_rows.h"
#include "image/overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

int8_t wave_s8[256];
int8_t wave_c4[256];
int8_t wave_s32[256];
int8_t wave_c16[256];
int8_t wave_sin_amp[256 * 64];
int8_t wave_cos_amp[256 * 64];
int32_t wave_phase_a = 0;
int32_t wave_phase_b = 0;

void gtex_init_distort_tables()
{
    for (int i = 0; i < 256; ++i) {
        const float a = static_cast<float>(i) * 0.02463994361460209f;
        const double s = std::sin(static_cast<double>(a)), c = std::cos(static_cast<double>(a));
        wave_s8[i] = static_cast<int8_t>(static_cast<int>(8 * s));
        wave_c4[i] = static_cast<int8_t>(static_cast<int>(4 * c));
        wave_s32[i] = static_cast<int8_t>(static_cast<int>(32 * s));
        wave_c16[i] = static_cast<int8_t>(static_cast<int>(16 * c));
        for (int j = 0; j < 64; ++j) {
            wave_sin_amp[i * 64 + j] = static_cast<int8_t>(static_cast<int>(1.5 * j * s));
            wave_cos_amp[i * 64 + j] = static_cast<int8_t>(static_cast<int>(0.5 * j * c));
        }
    }
}

namespace {

// Every mode splits into a part that depends on the column and one that depends on the
// row: s = k + column[x] + row(y). The column part is built once per call.
struct wave_terms {
    const int8_t* col_a; int col_a_scale; // column[x] = col_a[(A + x)] * scale + col_b[(B + x)]
    const int8_t* col_b;
    const int8_t* row_a; int row_a_bias;  // row(y) = 512 * (row_a[(B + y)] + bias) + row_b[(A + y)]
    const int8_t* row_b;
    int stride; int offset;               // table index = (phase + i & 255) * stride + offset
};

} // namespace

void gtex_distort(gtex dst, gtex src, int mode, int amplitude)
{
    // Unsigned steps: the phases wrap instead of overflowing after 2^31 calls.
    wave_phase_a = static_cast<int32_t>(static_cast<uint32_t>(wave_phase_a) + 2u);
    wave_phase_b = static_cast<int32_t>(static_cast<uint32_t>(wave_phase_b) - 1u);
    const int32_t A = wave_phase_a, B = wave_phase_b;

    const int amp = std::clamp(amplitude, 0, DISTORT_MAX_AMPLITUDE);
    wave_terms t;
    switch (mode) {
    case 0: // s8 rows, s8/c4 columns; the picture sits 16 rows lower
        t = {wave_s8, 512, wave_s8, wave_s8, -16, wave_c4, 1, 0};
        break;
    case 1:
        t = {wave_s32, -512, wave_s32, wave_s32, 0, wave_c16, 1, 0};
        break;
    case 2:
        t = {wave_sin_amp, 512, wave_sin_amp, wave_sin_amp, 0, wave_cos_amp, 64, amp};
        break;
    default:
        return;
    }
    if (dst.width <= 0 || dst.height <= 0)
        return;
    const int64_t last = static_cast<int64_t>(std::min(dst.count, src.count)) - 1;
    if (last < 0)
        return;
    auto at = [&](const int8_t* table, int32_t phase, int i) {
        return static_cast<int32_t>(table[((static_cast<uint32_t>(phase) + static_cast<uint32_t>(i)) & 255u) * t.stride + t.offset]);
    };
    // column[x] holds x as well: s = k + row(y) + column[x] with k the row's first pixel.
    std::vector<int32_t> column(static_cast<size_t>(dst.width));
    for (int x = 0; x < dst.width; ++x)
        column[static_cast<size_t>(x)] = x + at(t.col_a, A, x) * t.col_a_scale + at(t.col_b, B, x);
    // The vector form adds in 32 bits: images this size keep every sum far inside.
    // It reads eight source pixels before writing eight, so images that share
    // pixels take the plain loop, where each pixel reads the source as the
    // pixels before it left it.
    const bool narrow = dst.width <= (1 << 20) && last < (int64_t{1} << 30) &&
                        !pixels_overlap(dst.pixels, dst.count, src.pixels, last + 1);
    // Small amplitudes leave long runs of columns that step by exactly one: rows
    // that read inside the source copy those runs as blocks.
    struct run {
        int x, length;
        int32_t column;
    };
    std::vector<run> runs;
    int32_t cmin = INT32_MAX, cmax = INT32_MIN;
    if (narrow) {
        for (int x = 0; x < dst.width; ++x) {
            const int32_t c = column[static_cast<size_t>(x)];
            cmin = std::min(cmin, c);
            cmax = std::max(cmax, c);
            if (!runs.empty() && runs.back().column + runs.back().length == c)
                ++runs.back().length;
            else
                runs.push_back({x, 1, c});
        }
        if (static_cast<int64_t>(runs.size()) * 32 > dst.width)
            runs.clear();
    }

    const uint32_t* in = src.pixels;
    uint32_t* out = dst.pixels;
    int64_t k = 0;
    for (int y = 0; y < dst.height && k < dst.count; ++y) {
        const int64_t row = 512 * int64_t{at(t.row_a, B, y) + t.row_a_bias} + at(t.row_b, A, y);
        const int n = static_cast<int>(std::min<int64_t>(dst.width, dst.count - k));
        const int64_t base = k + row;
        if (!runs.empty() && n == dst.width && base + cmin >= 0 && base + cmax <= last) {
            for (const run& r : runs)
                std::memcpy(out + k + r.x, in + base + r.column, static_cast<size_t>(r.length) * 4);
            k += n;
            continue;
        }
        if (!(narrow && gather_row_clamped(out + k, in, static_cast<int32_t>(base), column.data(), n,
                                           static_cast<int32_t>(last))))
            for (int x = 0; x < n; ++x) {
                const int64_t s = base + column[static_cast<size_t>(x)];
                out[k + x] = in[s < 0 ? 0 : (s > last ? last : s)];
            }
        k += n;
    }
}
