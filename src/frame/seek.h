// Jumps in the show (seek, part start, restart, --start) that land on the
// picture and sound a whole run has there.
//
// A whole run from the start at a steady rate (the virtual clock's, or 60 fps on
// the real clock) is laid out frame by frame: demo time, part, counter ticks.
// A jump to frame K asks the show to rewind its own state to frame W = K less
// the frames of history the picture at K depends on, draws frames W..K-1 without
// showing them, then sets the demo clock (and on the virtual clock the counter
// itself) to frame K's reading and the music to the sample a whole run plays
// there. Only the timed parts of the show are laid out.
#pragma once
#include "frame/part.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct music_player;

// The frame rate a jump on the real clock counts a whole run's steps at.
constexpr double SEEK_REAL_CLOCK_FPS = 60;

// The most frames a schedule holds (about 20 MB): a whole run at rates above
// some 3600 fps is not laid out, and jumps are then not made.
constexpr size_t SEEK_MAX_FRAMES = size_t{1} << 20;

struct seek_schedule {
    std::vector<run_frame> frames; // every frame of the timed parts, in order
    std::vector<int64_t> ticks;    // the counter's reading (since the start) for each
    std::vector<size_t> part_first; // index of each timed part's first frame
    int64_t frequency = 0;         // counter ticks per second
};

// The whole run of the show at `fps` (> 0), as the frame loop draws it, with
// the pause before a change of music as long as Sleep makes it; empty when it
// would hold more than SEEK_MAX_FRAMES frames.
seek_schedule seek_schedule_for(const show& s, double fps);

// The first frame at or past demo time t (the last one past the end; 0 before the start).
size_t seek_frame_at(const seek_schedule& schedule, double t);

// What a jump changes besides the show's state.
struct seek_target {
    const show* shown;
    part_state* state;
    music_player* player;
    const char** music; // the music file playing now (null: none), updated
    bool paused;        // the music stays held after the jump
    void (*start_music)(music_player& player, const char* file, double seconds); // may be null (music_place)
};

// Jumps to frame `k` of the schedule (see above). Afterwards state->part is
// frame k's part and state->frames its frames drawn before k.
void seek_jump(const seek_schedule& schedule, size_t k, const seek_target& target);

// The music a whole run plays at frame k: the file (null: none) and the seconds into it.
const char* seek_music_at(const seek_schedule& schedule, const show& s, size_t k, double& seconds);
