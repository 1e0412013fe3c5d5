// Contact sheet layout: cells of 256 x 160 (thumbnail 256 x 144 and a label
// line), four to a row, on a dark ground. Thumbnails are box-filtered down
// (or repeated up for the small sprite) to fit the cell, aspect kept.
#include "datagen/contact_sheet.h"
#include "datagen/canvas.h"
#include "datagen/font.h"
#include "datagen/image_writers.h"

#include <algorithm>

namespace {

constexpr int CELL_W = 256, THUMB_H = 144, CELL_H = 164, COLUMNS = 4, MARGIN = 8;

uint32_t shown(const sheet_item& it, int x, int y)
{
    uint32_t p = it.image.pixels[(size_t)y * it.image.width + x];
    if (it.levels) {
        uint32_t a = p >> 24;
        return (a << 16) | (a << 8) | a;
    }
    return p & 0xFFFFFFu;
}

} // namespace

bool contact_sheet_write(const std::string& path, const std::vector<sheet_item>& items)
{
    int rows = ((int)items.size() + COLUMNS - 1) / COLUMNS;
    int w = COLUMNS * (CELL_W + MARGIN) + MARGIN, h = rows * (CELL_H + MARGIN) + MARGIN;
    std::vector<uint32_t> px((size_t)w * h, 0x101018u);
    mask labels = mask_make(w, h);
    for (size_t i = 0; i < items.size(); ++i) {
        const sheet_item& it = items[i];
        int cx = MARGIN + (int)(i % COLUMNS) * (CELL_W + MARGIN);
        int cy = MARGIN + (int)(i / COLUMNS) * (CELL_H + MARGIN);
        // Thumbnail pixel x averages source columns [x * w / tw, (x + 1) * w / tw), rows alike;
        // at most four times enlarged (the sprite).
        double k = std::min((double)CELL_W / it.image.width, (double)THUMB_H / it.image.height);
        k = std::min(k, 4.0);
        int tw = std::max(1, (int)(it.image.width * k)), th = std::max(1, (int)(it.image.height * k));
        int ox = cx + (CELL_W - tw) / 2, oy = cy + (THUMB_H - th) / 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                int x0 = x * it.image.width / tw, x1 = std::max(x0 + 1, (x + 1) * it.image.width / tw);
                int y0 = y * it.image.height / th, y1 = std::max(y0 + 1, (y + 1) * it.image.height / th);
                uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        uint32_t p = shown(it, sx, sy);
                        r += (p >> 16) & 255;
                        g += (p >> 8) & 255;
                        b += p & 255;
                        ++n;
                    }
                px[(size_t)(oy + y) * w + ox + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
            }
        font_draw(labels, it.label.c_str(), cx, cy + THUMB_H + 6, 1, 0, 0.0f);
    }
    for (size_t i = 0; i < px.size(); ++i)
        if (labels.v[i] > 0)
            px[i] = 0xD0D0E0u;
    return png_write(path, px.data(), w, h, false);
}
