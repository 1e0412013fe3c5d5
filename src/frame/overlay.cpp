/*
 * Keeps draw times for a sliding one-second window and turns them into lines of text painted
 * straight into a pixel buffer. overlay_note_frame feeds the view once per shown frame, and
 * overlay_paint builds the lines afresh from it at each call, so a change to the view shows at the
 * next paint.
 */
#include "frame/overlay.h"

#include "datagen/font.h"
#include "frame/time_marks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double WINDOW_SECONDS = 1.0;
constexpr int LEFT = 6, TOP = 54;       // inside the letterboxed picture
// Two backing rows above the glyphs and one below make the 3, so the backings of neighbouring
// lines meet without a gap or overlap.
constexpr int LINE_HEIGHT = FONT_CELL_H + 3;
constexpr uint32_t INK = 0xFFFFFF, BACKING = 0x000000;

std::string printed(const char* format, double a, double b = 0, double c = 0)
{
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

} // namespace

void overlay_note_frame(overlay_view& v, float t, const char* part, double draw_ms, double now)
{
    v.t = t;
    // Only the pointer is kept, so the name must outlive its use in the view.
    v.part = part ? part : "";
    v.draw_ms = draw_ms;
    v.recent.push_back({now, draw_ms});
    // Samples are in time order, so the old ones are all at the front; one exactly a second old
    // stays.
    while (!v.recent.empty() && v.recent.front().at < now - WINDOW_SECONDS)
        v.recent.pop_front();
}

std::vector<std::string> overlay_lines(const overlay_view& v)
{
    double sum = 0, worst = 0;
    for (const overlay_view::sample& s : v.recent) {
        sum += s.draw_ms;
        worst = std::max(worst, s.draw_ms);
    }
    // Draw times of 2, 4 and 9 ms give an average of 5.0 and a worst of 9.0.
    const double average = v.recent.empty() ? 0 : sum / static_cast<double>(v.recent.size());
    std::string part = v.part;
    for (char& c : part)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> lines;
    lines.push_back(printed("T %.2f", v.t) + "  " + part);
    lines.push_back(printed("DRAW %.1f MS  AVG %.1f  WORST %.1f", v.draw_ms, average, worst));
    // The count climbs through the first second: 30 frames in half a second read as 30.0.
    lines.push_back(printed("FPS %.1f", static_cast<double>(v.recent.size()) / WINDOW_SECONDS));
    lines.push_back(time_mark_count > 0 ? printed("MARK %.2f", time_marks[time_mark_count - 1]) : "MARK -");
    if (v.paused)
        lines.push_back("PAUSED");
    return lines;
}

void overlay_paint(uint32_t* pixels, int width, int height, void* user)
{
    const overlay_view& v = *static_cast<const overlay_view*>(user);
    int y = TOP;
    for (const std::string& line : overlay_lines(v)) {
        // The extra 3 leaves two dark columns on either side of the text.
        const int w = static_cast<int>(line.size()) * (FONT_CELL_W + 1) + 3;
        // A dark backing, then the glyphs.
        for (int yy = y - 2; yy < y + FONT_CELL_H + 1; ++yy)
            for (int xx = LEFT - 2; xx < LEFT - 2 + w; ++xx)
                if (xx >= 0 && xx < width && yy >= 0 && yy < height)
                    pixels[static_cast<size_t>(yy) * static_cast<size_t>(width) + static_cast<size_t>(xx)] = BACKING;
        int x = LEFT;
        for (const char c : line) {
            // A character without a glyph still advances x, leaving a blank cell. The highest of a
            // row's FONT_CELL_W bits is its leftmost pixel.
            if (const uint8_t* rows = font_glyph(c))
                for (int r = 0; r < FONT_CELL_H; ++r)
                    for (int col = 0; col < FONT_CELL_W; ++col)
                        if ((rows[r] >> (FONT_CELL_W - 1 - col)) & 1) {
                            const int px = x + col, py = y + r;
                            if (px >= 0 && px < width && py >= 0 && py < height)
                                pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = INK;
                        }
            x += FONT_CELL_W + 1;
        }
        y += LINE_HEIGHT;
    }
}
