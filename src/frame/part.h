// A part of the show as the frame loop runs it: a name, an end time (or none,
// then it runs until a key is pending), what happens before it starts, and a
// frame function that draws one frame into state.work at time t.
//
// The frame function only draws; reading the clock and the keys, presenting
// and the key drain are the loop's (part_loop.h).
#pragma once
#include "image/gtex.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

struct part_state {
    gtex screen;     // the console view; its pixels are the surface lock of this frame
    gtex work;       // the 512 x 288 frame being drawn
    int32_t part;    // index of the running part in the show
    int32_t frames;  // frames the running part has drawn before this one
};

using part_draw = void (*)(part_state& state, float t);

// End time of a part that runs until a key is pending.
constexpr double PART_UNTIL_KEY = std::numeric_limits<double>::infinity();

// What the entry routine does before a part's first frame.
enum class part_entry {
    none,
    change_of_music, // music_free, 200 ms pause, the second music file
    end_of_show,     // music_free, clip close, console close
};

struct part {
    const char* name;
    double end_time;       // seconds of demo_time; the part ends at the first frame at or past it
    part_draw draw;
    part_entry before;
    bool quit_closes_clip; // escape in this part closes the video clip before sync.txt
};

// One frame of a whole run from the start at a steady rate: the demo time it is
// drawn with, its part, and the millisecond tick count it reads, counted from the
// run's start (what the clip clock sees).
struct run_frame {
    float t;
    int32_t part;
    uint32_t ms;
};

// The whole show: its parts in order and the start-up and clip hooks.
struct show {
    const part* parts;
    int32_t part_count;
    // Start-up loading, after the console is open: builds the tables (first of
    // all gtex_init_tables, which gtex_present needs), assets and layers, among
    // them state.screen and state.work (512 x 288; left null, the frame makes
    // black ones). state.work comes in as the picture rows of the console
    // surface: a show that draws its frames there (and keeps them for the
    // run) has nothing to copy when they are presented. False ends the run at
    // once with status 1 (the loader has said why).
    bool (*load)(part_state& state);
    // Just before timer_start, with the demo time the run starts at (0, or
    // --start): the first tick reference of the clip clock, so that the clip's
    // first frame comes out as in a whole run. May be null.
    void (*start_clip_clock)(double start_seconds);
    // Closes the video clip. May be null.
    void (*clip_close)();
    // Frees what load made, when the run ends (also after a failed load or a
    // run that ends through the console's error handler). May be null.
    void (*unload)(part_state& state) = nullptr;
    // A jump in the show (seek, restart, --start): puts the show's own state (its
    // random numbers, animation steps, clip clock, textures, history layers)
    // where a whole run has it just before drawing frames[count], given that
    // run's frames before it. The live tick count less the whole run's is
    // `tick_offset`. May be null (a show without state of its own).
    void (*rewind)(const run_frame* frames, size_t count, uint32_t tick_offset) = nullptr;
    // How many frames before the one at time t of the given part its picture
    // still depends on (trails, echoes, glows): a jump draws them first without
    // showing them. May be null (no history anywhere).
    int32_t (*history_frames)(int32_t part, double t) = nullptr;
    // Live reload (--watch): a file under the data folder changed. True when it
    // is one of the show's, which is then read again (or kept, when the new one
    // fails to load), with the line to say. May be null.
    bool (*reload)(const std::string& path, std::string& line) = nullptr;
};
