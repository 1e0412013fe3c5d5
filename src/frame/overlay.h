// The timing overlay (F1, --overlay): demo time, part, the shown frame's draw
// time, the average and worst of the last second, frames per second, the last
// time mark and "paused", in the house pixel font at the top left of the
// picture. It is painted on the window only (ptc::console::set_overlay), never
// into the console's image, so dumps, hashes and captures never see it.
#pragma once
#include <deque>
#include <string>
#include <vector>

struct overlay_view {
    float t = 0;                 // demo time of the shown frame
    const char* part = "";       // its part's name
    double draw_ms = 0;          // what drawing it took
    bool paused = false;
    // The last second of frames: when each was shown (seconds, steady clock) and its draw time.
    struct sample {
        double at, draw_ms;
    };
    std::deque<sample> recent;
};

// Notes a shown frame: its time, part and draw time, at `now` seconds.
void overlay_note_frame(overlay_view& v, float t, const char* part, double draw_ms, double now);
// The overlay's lines, e.g. "T 12.34  PART ONE", "DRAW 3.1 MS  AVG 2.9  WORST 5.2",
// "FPS 60.0", "MARK 10.50" ("MARK -" before the first), "PAUSED" while paused.
std::vector<std::string> overlay_lines(const overlay_view& v);
// The console painter: `user` is the overlay_view.
void overlay_paint(uint32_t* pixels, int width, int height, void* user);
