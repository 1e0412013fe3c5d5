// SDL2 side of the sound layer: one 44 100 Hz stereo s16 output device whose
// callback pulls blocks from the mixer.
#pragma once
#include <cstdint>

using bass_mix_proc = void (*)(int16_t* out, uint32_t frames);

// Opens the default device, paused. False when SDL audio or the device fails
// (the reason is in `why`, a static text); the message boxes that follow are
// then about that device (system_set_message_subject), named with SDL's reason.
bool bass_output_open(bass_mix_proc mix, const char** why);
void bass_output_start();
// Closes the device and waits for the callback to finish. Safe when closed.
void bass_output_close();
bool bass_output_is_open();
