#include "platform/bass_output.h"

#include "platform/bass.h"
#include "platform/system.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// About 23 ms a block at 44 100 Hz: short enough to follow play and free calls
// at once, long enough not to underrun on a busy machine.
constexpr Uint16 BLOCK_FRAMES = 1024;

SDL_AudioDeviceID device = 0;
bass_mix_proc mixer = nullptr;

void callback(void*, Uint8* stream, int bytes)
{
    mixer(reinterpret_cast<int16_t*>(stream),
          static_cast<uint32_t>(bytes) / (BASS_CHANNELS * sizeof(int16_t)));
}

// ALSA writes its own complaints on standard error when there is no sound
// card; the layer reports the failure itself, so ALSA is kept quiet. SDL loads
// ALSA at run time: only an ALSA already loaded by SDL is touched.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}
using alsa_handler = void (*)(const char*, int, const char*, int, const char*, ...);

void quiet_alsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    using set_handler = int (*)(alsa_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(alsa_quiet);
    dlclose(alsa);
}

} // namespace

bool bass_output_open(bass_mix_proc mix, const char** why)
{
    if (device)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = "no audio system";
        const char* asked = std::getenv("SDL_AUDIODRIVER");
        system_set_message_subject(std::string("no SDL audio driver") +
                                   (asked != nullptr && *asked != '\0' ? " '" + std::string(asked) + "'" : "") +
                                   " could start (" + SDL_GetError() + "); the show goes on silent");
        return false;
    }
    quiet_alsa();
    mixer = mix;
    SDL_AudioSpec want{};
    want.freq = BASS_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = BASS_CHANNELS;
    want.samples = BLOCK_FRAMES;
    want.callback = callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        const char* driver = SDL_GetCurrentAudioDriver();
        system_set_message_subject(std::string("the default sound device of SDL audio driver '") +
                                   (driver != nullptr ? driver : "?") + "' (" + SDL_GetError() +
                                   "); the show goes on silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        *why = "no audio device";
        return false;
    }
    return true;
}

void bass_output_start()
{
    if (device)
        SDL_PauseAudioDevice(device, 0);
}

void bass_output_close()
{
    if (!device)
        return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool bass_output_is_open() { return device != 0; }
