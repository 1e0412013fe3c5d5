// The show as the frame loop runs it: six parts, their end times, what happens
// before each, and the frame functions bound to the show's assets.
#include "frame/part.h"
#include "image/clip.h"
#include "platform/system.h"
#include "timeline/show.h"
#include "timeline/show_parts.h"
#include "timeline/show_rewind.h"

#include <cstdio>
#include <string>

namespace {

bool load(part_state& state)
{
    std::string error;
    // The frame loop may hand in the place to draw the frame (its surface).
    if (!show_load(demo_assets, error, state.work)) {
        std::fprintf(stderr, "demo: %s\n", error.c_str());
        return false;
    }
    state.screen = demo_assets.screen;
    state.work = demo_assets.work;
    show_rewind_mark_loaded(demo_assets);
    return true;
}

// A run that starts at --start S has its clip reference S seconds back, as if
// the show had played from the beginning.
void start_clip_clock(double start_seconds)
{
    demo_clip_clock.clip_last_tick = GetTickCount() - static_cast<uint32_t>(start_seconds * 1000);
}

void close_clip() { clip_close(); }

void unload(part_state&) { show_unload(demo_assets); }

void rewind(const run_frame* frames, size_t count, uint32_t tick_offset)
{
    show_rewind(demo_assets, demo_clip_clock, frames, count, tick_offset);
}

void one(part_state&, float t) { part_one_frame(demo_assets, t); }
void two(part_state&, float t) { part_two_frame(demo_assets, demo_clip_clock, t); }
void three(part_state&, float t) { part_three_frame(demo_assets, t); }
void four(part_state&, float t) { part_four_frame(demo_assets, t); }
void five(part_state&, float t) { part_five_frame(demo_assets, t); }
void six(part_state&, float t) { part_six_frame(demo_assets, t); }

const part parts[] = {
    {"part one", PART_ONE_END, one, part_entry::none, false},
    {"part two", PART_TWO_END, two, part_entry::change_of_music, false},
    {"part three", PART_UNTIL_KEY, three, part_entry::end_of_show, false},
    {"part four", PART_UNTIL_KEY, four, part_entry::none, false},
    {"part five", PART_UNTIL_KEY, five, part_entry::none, false},
    {"part six", PART_UNTIL_KEY, six, part_entry::none, true},
};

bool reload(const std::string& path, std::string& line) { return show_reload(demo_assets, path, line); }

const show the_show = {parts, 6, load, start_clip_clock, close_clip, unload, rewind, show_history_frames, reload};

} // namespace

const show& demo_show() { return the_show; }
