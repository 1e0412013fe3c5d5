#include "image/plasma.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void plasma_init_tables(uint8_t* a, uint8_t* b)
{
    const float k57 = 0.017543859779834747f; // close to 1/57
    const float k74 = 0.013513513840734959f; // close to 1/74
    for (int r = 0; r < PLASMA_TABLE_HEIGHT; ++r)
        for (int c = 0; c < PLASMA_TABLE_WIDTH; ++c) {
            const double x = 512 - c, y = 288 - r;
            const int i = r * PLASMA_TABLE_WIDTH + c;
            a[i] = static_cast<uint8_t>(static_cast<int>(64 + 63 * std::sin(std::hypot(x, y) * 0.0625)));
            const double wc = 31 + 11 * std::sin(static_cast<double>(static_cast<float>(c) * k57));
            const double wr = 37 + 15 * std::cos(static_cast<double>(static_cast<float>(r) * k74));
            b[i] = static_cast<uint8_t>(static_cast<int>(64 + 63 * std::cos(r / wc) * std::sin(c / wr)));
        }
}

void gtex_plasma(gtex dst, const uint8_t* a, const uint8_t* b, float time, int shift)
{
    const double t = time;
    const int x1 = 256 + static_cast<int>(255 * std::cos(0.97 * t));
    const int x2 = 256 - static_cast<int>(255 * std::sin(1.14 * t));
    const int x3 = 256 - static_cast<int>(255 * std::sin(1.37 * t));
    const int y1 = 144 + static_cast<int>(143 * std::sin(1.23 * t));
    const int y2 = 144 + static_cast<int>(143 * std::cos(0.75 * t));
    const int y3 = 144 + static_cast<int>(143 * std::cos(1.08 * t));
    int64_t o1 = y1 * 1024 + x1, o2 = y2 * 1024 + x2, o3 = y3 * 1024 + x3;
    const int sh = std::clamp(shift, 0, 31);
    const int w = dst.width;
    if (w <= 0)
        return;
    const int64_t reach = std::max({o1, o2, o3}) + w; // one past the last read of the first row
    uint32_t* out = dst.pixels;
    int64_t left = dst.count;
    for (int y = 0; y < dst.height && left > 0; ++y) {
        if (reach + int64_t{y} * (w + 512) > PLASMA_TABLE_SIZE)
            break;
        const int n = static_cast<int>(std::min<int64_t>(w, left));
        const uint8_t* pa = a + o1;
        const uint8_t* pb3 = b + o3;
        const uint8_t* pb2 = b + o2;
        for (int x = 0; x < n; ++x) {
            const uint32_t v = std::min<uint32_t>(255u, (uint32_t{pa[x]} + pb3[x] + pb2[x]) >> sh);
            out[x] = v * 0x01010101u;
        }
        o1 += w + 512;
        o2 += w + 512;
        o3 += w + 512;
        out += n;
        left -= n;
    }
}
