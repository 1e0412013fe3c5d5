// draw_line: the one-pixel line of the wire-frame drawer.
//
// The error term of the Bresenham loop has a closed form: after k steps along the
// main axis the cross axis has moved floor(k * minor / major) and the error is
// (k * minor) mod major. The loop therefore starts at the first step that lands
// inside the viewport along the main axis and stops after the last one; the
// pixels are exactly those of the full loop, and a line from far outside the
// screen costs no more than one across it. The cross-axis step is taken by conditional
// moves, not a branch: its pattern along a line is too irregular to predict; the error
// is then a chain of one addition and one selection per pixel.
#include "classic/primitives.h"

#include <algorithm>

namespace {

// Steps k = 1..n; the main coordinate at step k is m0 + sm * (k - 1) and must lie in
// [lo, hi]. Narrows [k_first, k_last] to those steps.
void clip_steps(int64_t m0, int64_t sm, int64_t lo, int64_t hi, int64_t& k_first, int64_t& k_last)
{
    if (sm > 0) {
        k_first = std::max(k_first, lo - m0 + 1);
        k_last = std::min(k_last, hi - m0 + 1);
    } else {
        k_first = std::max(k_first, m0 - hi + 1);
        k_last = std::min(k_last, m0 - lo + 1);
    }
}

// floor(steps * minor / major) and its remainder, for steps, minor >= 0 and major > 0;
// in 64 bits when the product fits, which covers every line that starts on screen.
void steps_before(int64_t steps, int64_t minor, int64_t major, int64_t& quotient, int64_t& remainder)
{
    if (steps == 0) { // a line that starts on screen: no division
        quotient = remainder = 0;
        return;
    }
    if (steps < (int64_t{1} << 31) && minor < (int64_t{1} << 31)) {
        const int64_t p = steps * minor;
        quotient = p / major;
        remainder = p % major;
        return;
    }
    const __int128 p = static_cast<__int128>(steps) * minor;
    quotient = static_cast<int64_t>(p / major);
    remainder = static_cast<int64_t>(p % major);
}

} // namespace

void draw_line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour)
{
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    const int64_t ax = dx >= 0 ? dx : -dx, ay = dy >= 0 ? dy : -dy;

    if (ax > ay) { // flat: x steps every time, y when the error reaches ax
        int64_t k_first = 1, k_last = ax;
        clip_steps(x0, sx, 1, 511, k_first, k_last);
        if (k_first > k_last)
            return;
        int64_t moved, err;
        steps_before(k_first - 1, ay, ax, moved, err);
        int64_t y = y0 + sy * moved;
        int64_t x = x0 + sx * (k_first - 1);
        for (int64_t k = k_first; k <= k_last; ++k) {
            const int64_t kept = err + ay, taken = kept - ax; // y moves when taken >= 0
            const bool move = taken >= 0;
            err = move ? taken : kept;
            y += move ? sy : 0;
            if (y > 0 && y < 288)
                pixels[row_offset_512[y] + x] = colour;
            x += sx;
        }
        return;
    }

    if (ay == 0) { // length 0: one step, and the error test moves x once
        if (in_viewport(x0 + 1, y0))
            pixels[row_offset_512[y0] + x0 + 1] = colour;
        return;
    }

    // steep, diagonal included: y steps every time, x when the error reaches ay
    int64_t k_first = 1, k_last = ay;
    clip_steps(y0, sy, 1, 287, k_first, k_last);
    if (k_first > k_last)
        return;
    int64_t moved, err;
    steps_before(k_first - 1, ax, ay, moved, err);
    int64_t x = x0 + sx * moved;
    int64_t y = y0 + sy * (k_first - 1);
    for (int64_t k = k_first; k <= k_last; ++k) {
        const int64_t kept = err + ax, taken = kept - ay; // x moves when taken >= 0
        const bool move = taken >= 0;
        err = move ? taken : kept;
        x += move ? sx : 0;
        if (x > 0 && x < 512)
            pixels[row_offset_512[y] + x] = colour;
        y += sy;
    }
}
