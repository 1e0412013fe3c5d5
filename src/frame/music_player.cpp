#include "frame/music_player.h"

#include "platform/bass.h"
#include "platform/system.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

struct music_format {
    const char* extension;
    int32_t kind; // 0 module, 1 stream
};

// Walked whole on every load, compared without regard to case.
constexpr music_format music_formats[] = {
    {"MOD", 0}, {"S3M", 0}, {"XM", 0}, {"IT", 0}, {"MP3", 1}, {"OGG", 1},
};

// Flags of the sound layer: modules ramp and loop; streams loop when played;
// the stream's sync fires at its end.
constexpr uint32_t INIT_FLAGS = BASS_DEVICE_STEREO;             // 16
constexpr uint32_t MODULE_FLAGS = BASS_MUSIC_RAMP | BASS_LOOP; // 5
constexpr uint32_t STREAM_PLAY_FLAGS = BASS_LOOP;              // 4

double start_offset = 0.0;
music_play_hook play_hook = nullptr;
int output_device = BASS_DEVICE_DEFAULT;

} // namespace

music_player::~music_player() { BASS_Free(); }

int music_init(music_player&)
{
    if (BASS_GetVersion() != BASS_VERSION_1_5) {
        error_box("BASS version 1.5 was not loaded");
        return 1;
    }
    if (!BASS_Init(output_device, BASS_RATE, INIT_FLAGS, nullptr)) {
        error_box("Can't initialize device");
        return -1;
    }
    BASS_Start();
    return 1;
}

bool music_load(music_player& player, const char* path)
{
    // Each load starts from nothing, so a failed or unmatched load never plays
    // what an earlier load left behind.
    player.kind = -1;
    player.found = false;
    // A name without a '.' has an empty extension, which matches nothing.
    if (!path)
        path = "";
    const char* dot = std::strrchr(path, '.');
    player.extension = dot ? dot + 1 : path + std::strlen(path);

    for (const music_format& format : music_formats) {
        if (strcasecmp(player.extension, format.extension) != 0)
            continue;
        player.found = true;
        if (format.kind == 0) {
            player.handle = BASS_MusicLoad(false, path, 0, 0, MODULE_FLAGS);
            if (!player.handle)
                return false;
            player.kind = 0;
        } else {
            player.handle = BASS_StreamCreateFile(false, path, 0, 0, 0);
            if (!player.handle)
                return false;
            BASS_ChannelSetSync(player.handle, BASS_SYNC_END, 0, nullptr, 0);
            player.kind = 1;
        }
    }
    if (!player.found)
        error_box("Music format extension not found!");
    return true;
}

bool music_play(music_player& player)
{
    if (player.kind != -1 && start_offset > 0) {
        bass_channel_seek(player.handle, start_offset);
        start_offset = 0.0; // the next play only
    }
    if (player.kind != -1 && play_hook)
        play_hook(player);
    if (player.kind == 0)
        BASS_MusicPlay(player.handle);
    else if (player.kind == 1)
        BASS_StreamPlay(player.handle, false, STREAM_PLAY_FLAGS);
    return true;
}

void music_free(music_player&) { BASS_Free(); }

void error_box(const char* text)
{
    // Texts longer than the buffer are cut, not written past its end.
    char message[200];
    std::snprintf(message, sizeof message, "%s", text ? text : "");
    MessageBoxA(nullptr, message, "Velmar Demosystem: Error", MB_OK);
}

void music_set_mute(bool mute) { bass_set_silent(mute); }

void music_set_start_offset(double seconds) { start_offset = seconds > 0 ? seconds : 0.0; }

void music_set_play_hook(music_play_hook hook) { play_hook = hook; }

void music_set_output_device(int device) { output_device = device; }

void music_place(music_player& player, const char*& current, const char* file, double seconds, bool paused,
                 music_starter start)
{
    if (file && current && std::strcmp(file, current) == 0 && player.kind != -1) {
        bass_channel_seek(player.handle, seconds > 0 ? seconds : 0.0);
        if (play_hook)
            play_hook(player);
    } else {
        music_free(player);
        player.kind = -1;
        if (file && start) {
            start(player, file, seconds);
        } else if (file) {
            music_init(player);
            music_load(player, file);
            music_set_start_offset(seconds);
            music_play(player);
        }
    }
    current = file;
    if (player.kind != -1)
        bass_channel_pause(player.handle, paused);
}

void music_hold(music_player& player, bool paused)
{
    if (player.kind != -1)
        bass_channel_pause(player.handle, paused);
}
