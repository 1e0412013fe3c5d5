// The authoring keys carried out in a run of the show: jumps to a time, to a
// part's start, a restart (Home, --loop) and --start, all through seek.h.
#pragma once
#include "frame/authoring.h"
#include "frame/part.h"
#include "frame/seek.h"

struct demo_options;
struct music_player;

struct authoring_run {
    const show* shown;
    const demo_options* options;
    part_state* state;
    music_player* player;
    authoring keys{};
    const char* music = nullptr; // the music file playing now (null: none)
    // Starts a music file from a place (the entry routine's, which reads the data set).
    void (*start_music)(music_player& player, const char* file, double seconds) = nullptr;
    seek_schedule schedule{};    // laid out at the first jump
    bool laid_out = false;
    bool refused = false;        // a jump was refused (said once)
};

// True when t lies within the timed parts of the show.
bool authoring_can_jump_to(authoring_run& run, double t);
// True when the part is one of the timed parts (jumps are taken there).
bool authoring_in_show(authoring_run& run, int32_t part);
// Jumps to the first frame of a whole run at or past t.
void authoring_jump_to_time(authoring_run& run, double t);
// Starts the show again from 0 with every piece of state as at the start,
// the time marks too.
void authoring_restart(authoring_run& run);
// Carries out the jump the keys asked for and clears it.
void authoring_carry_out(authoring_run& run);
