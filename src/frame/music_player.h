// The music player: one file at a time, a tracker module or a compressed stream,
// chosen by the file's extension. Errors go to error_box and the show goes on.
// Use: music_init once, then music_load and music_play per file; music_free before the
// next file and at the end.
#pragma once
#include <cstdint>

struct music_player {
    uint32_t handle = 0;            // module or stream handle of the sound layer
    const char* extension = nullptr; // just behind the last '.' of the last file loaded
    bool found = false;             // the extension matched the table
    int32_t kind = -1;              // -1 nothing loaded, 0 module, 1 stream
    // Frees the sound layer (BASS_Free).
    ~music_player();
};

// Opens the sound output: 1 when it is up (also with a wrong layer version, which is only said), -1 when the device failed (said in a box; playback then runs silent).
int music_init(music_player& player);
// Loads a module (MOD, S3M, XM, IT) or a stream (MP3, OGG) chosen by the extension in any case; false when the sound layer refuses the file, true otherwise (an unknown extension is said in a box and loads nothing).
bool music_load(music_player& player, const char* path);
// Plays what music_load loaded, from the start offset when one is set; always true.
bool music_play(music_player& player);
// Stops and frees every channel and the output (BASS_Free).
void music_free(music_player& player);

// A jump in the show: `file` plays from `seconds` in, held when `paused`. The
// file loaded now (`current`) is moved to the sample; another is started in its
// place by `start` (null: music_init, music_load, the start offset and
// music_play), and a null file stops the music. `current` becomes `file`. The
// play hook sees the player once it is in place.
using music_starter = void (*)(music_player& player, const char* file, double seconds);
void music_place(music_player& player, const char*& current, const char* file, double seconds, bool paused,
                 music_starter start = nullptr);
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
// Sets the observer of music_play (null removes it).
void music_set_play_hook(music_play_hook hook);
