#include "image/tunnel.h"

#include "image/distort.h"
#include "image/gather_rows.h"
#include "image/overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

uint8_t tunnel_angle[TUNNEL_WIDTH * TUNNEL_HEIGHT];
uint8_t tunnel_distance[TUNNEL_WIDTH * TUNNEL_HEIGHT];

namespace {

// The same tables row-major, distance in the low byte and angle in the high byte, so
// that drawing walks memory in order.
uint16_t tunnel_rows[TUNNEL_WIDTH * TUNNEL_HEIGHT];

bool texture_fits(gtex tex)
{
    return tex.width >= 256 && tex.height >= 256 && int64_t{255} * tex.width + 255 < tex.count;
}

} // namespace

void gtex_init_tunnel_tables()
{
    gtex_init_distort_tables();
    for (int x = -256; x < 256; ++x)
        for (int y = -144; y < 144; ++y) {
            const int i = (x + 256) * 288 + (y + 144);
            const int angle = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 81.646484375);
            const int distance = static_cast<int>(std::sqrt(static_cast<double>(x * x + y * y)));
            tunnel_angle[i] = static_cast<uint8_t>(angle & 255);
            tunnel_distance[i] = static_cast<uint8_t>(distance & 255);
            tunnel_rows[(y + 144) * TUNNEL_WIDTH + (x + 256)] =
                static_cast<uint16_t>(tunnel_distance[i] | (tunnel_angle[i] << 8));
        }
}

void gtex_tunnel_reference(gtex dst, gtex tex, int du, int dv)
{
    if (!texture_fits(tex))
        return;
    const int h = std::min(dst.height, TUNNEL_HEIGHT), w = std::min(dst.width, TUNNEL_WIDTH);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = x * 288 + y;
            // The offsets wrap as in the fast path: only their low byte counts.
            const uint32_t d = tunnel_distance[i], a = tunnel_angle[i];
            const int64_t o = row_offset_512[y] + x;
            if (o < dst.count)
                dst.pixels[o] = tex.pixels[((d + static_cast<uint32_t>(du)) & 255) * tex.width +
                                           ((a + static_cast<uint32_t>(dv)) & 255)];
        }
}

void gtex_tunnel(gtex dst, gtex tex, int du, int dv)
{
    if (!texture_fits(tex))
        return;
    const int h = std::min(dst.height, TUNNEL_HEIGHT);
    const int w = std::min(dst.width, TUNNEL_WIDTH);
    const int32_t tw = tex.width;
    const uint32_t u0 = static_cast<uint32_t>(du), v0 = static_cast<uint32_t>(dv);
    // Gathers read eight texels before writing eight pixels: a texture that shares
    // pixels with the destination is read pixel by pixel, as the pixels before left it.
    const bool gather = !pixels_overlap(dst.pixels, dst.count, tex.pixels, tex.count);
    for (int y = 0; y < h; ++y) {
        const int64_t o = row_offset_512[y];
        const int n = static_cast<int>(std::clamp<int64_t>(dst.count - o, 0, w));
        const uint16_t* t = tunnel_rows + y * TUNNEL_WIDTH;
        uint32_t* out = dst.pixels + o;
        if (gather && gather_tunnel_row(out, t, n, tex.pixels, tw, u0, v0))
            continue;
        for (int x = 0; x < n; ++x) {
            const uint32_t e = t[x];
            out[x] = tex.pixels[static_cast<int32_t>(((e & 255u) + u0) & 255u) * tw + static_cast<int32_t>(((e >> 8) + v0) & 255u)];
        }
    }
}
