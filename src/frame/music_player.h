// The music player: one file at a time, a tracker module or a compressed stream,
// chosen by the file's extension. Errors go to error_box and the show goes on.
#pragma once
#include <cstdint>

struct music_player {
    uint32_t handle = 0;            // module or stream handle of the sound layer
    const char* extension = nullptr; // just behind the last '.' of the last file loaded
    bool found = false;             // the extension matched the table
    int32_t kind = -1;              // -1 nothing loaded, 0 module, 1 stream
    ~music_player();
};

int music_init(music_player& player);
bool music_load(music_player& player, const char* path);
bool music_play(music_player& player);
void music_free(music_player& player);

// A jump in the show: `file` plays from `seconds` in, held when `paused`. The
// file loaded now (`current`) is moved to the sample; another is loaded in its
// place, and a null file stops the music. `current` becomes `file`. The play
// hook sees the player once it is in place.
void music_place(music_player& player, const char*& current, const char* file, double seconds, bool paused);
// Holds the music where it is (a pause) or plays it on.
void music_hold(music_player& player, bool paused);

// Message box titled "Velmar Demosystem: Error" with the OK button.
void error_box(const char* text);

// --mute: playback runs on a silent sink (the run goes on as with sound).
void music_set_mute(bool mute);
// The output device music_init opens: BASS_DEVICE_DEFAULT (-1) as the show
// does; --capture asks for BASS_DEVICE_NONE, where the mixer runs only when
// pulled (bass_pump) and the samples are the music's own.
void music_set_output_device(int device);
// --start: the next music_play starts this many seconds into the file.
void music_set_start_offset(double seconds);
// Observer of every music_play that plays a file, called once the start offset
// is applied and just before playback begins (tests, harnesses); null removes it.
using music_play_hook = void (*)(const music_player& player);
void music_set_play_hook(music_play_hook hook);
