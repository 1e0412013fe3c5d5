#include "image/zoom_blit.h"

#include "image/overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void gtex_blit(gtex dst, gtex src, int x, int y)
{
    const int64_t w = src.width;
    if (w <= 0 || src.height <= 0)
        return;
    // Columns with 0 < x + c < 512, the same for every row.
    const int64_t c0 = std::max<int64_t>(0, 1 - int64_t{x});
    const int64_t c1 = std::min<int64_t>(w, 512 - int64_t{x});
    if (c0 >= c1)
        return;
    // Rows are block copies unless the images share pixels; then every pixel is
    // copied in order, reading the source as the pixels before left it.
    const bool overlap = pixels_overlap(dst.pixels, dst.count, src.pixels, src.count);
    for (int64_t r = 0; r < src.height; ++r) {
        const int64_t ty = y + r;
        if (ty <= 0)
            continue;
        if (ty >= ROW_OFFSET_512_ROWS)
            break;
        const int64_t in = r * w;
        const int64_t out = row_offset_512[ty] + x;
        // Clip the span to what the target and the source hold.
        const int64_t end = std::min({c1, dst.count - out, src.count - in});
        if (end <= c0)
            continue;
        uint32_t* to = dst.pixels + out;
        const uint32_t* from = src.pixels + in;
        if (!overlap)
            std::memcpy(to + c0, from + c0, static_cast<size_t>(end - c0) * 4);
        else
            for (int64_t c = c0; c < end; ++c)
                to[c] = from[c];
    }
}

void gtex_light_sprite(gtex dst, uint32_t colour)
{
    const float cx = static_cast<float>(dst.width) * 0.5f, cy = static_cast<float>(dst.height) * 0.5f;
    const float cr = static_cast<float>((colour >> 16) & 0xFF), cg = static_cast<float>((colour >> 8) & 0xFF),
                cb = static_cast<float>(colour & 0xFF);
    uint32_t* p = dst.pixels;
    int64_t k = 0;
    for (int y = 0; y < dst.height; ++y) {
        const float ny = (static_cast<float>(y) - cy) / cy;
        for (int x = 0; x < dst.width && k < dst.count; ++x) {
            const float nx = (static_cast<float>(x) - cx) / cx;
            float d = 1.0f - std::sqrt(nx * nx + ny * ny);
            if (d < 0)
                d = 0;
            p[k++] = (static_cast<uint32_t>(static_cast<int>(cr * d)) << 16) |
                     (static_cast<uint32_t>(static_cast<int>(cg * d)) << 8) | static_cast<uint32_t>(static_cast<int>(cb * d));
        }
    }
}
