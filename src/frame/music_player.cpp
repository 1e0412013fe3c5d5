// Placeholder until the sound layer lands: nothing plays.
#include "frame/music_player.h"

music_player::~music_player() = default;
int music_init(music_player&) { return 1; }
bool music_load(music_player&, const char*) { return true; }
bool music_play(music_player&) { return true; }
void music_free(music_player&) {}
void error_box(const char*) {}
void music_set_mute(bool) {}
void music_set_start_offset(double) {}
