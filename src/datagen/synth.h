// The generator's synthesizer: drum, bass, pad, lead and effect voices that
// add themselves into a stereo mix at given times, a reverb send, and the
// master stage that normalises the result.
#pragma once
#include "datagen/audio_encoder.h"

#include <cstdint>
#include <vector>

struct synth_mix {
    stereo_signal dry;
    stereo_signal send; // goes through the reverb in synth_master
    stereo_signal pads; // ducked under the kick in synth_master, then mixed in
    std::vector<float> duck; // per sample: how far the kick pushes the pads down, 0..1
    uint32_t seed;      // noise of the drum voices
};

synth_mix synth_make(double seconds, uint32_t seed);

// Equal-tempered frequency of a MIDI note number (69 = A 440 Hz).
double note_hz(double midi);

// Drums; gain about 0..1, t in seconds.
void synth_kick(synth_mix& m, double t, double gain);
void synth_snare(synth_mix& m, double t, double gain);
void synth_hat(synth_mix& m, double t, double gain, bool open);
void synth_clap(synth_mix& m, double t, double gain);
void synth_crash(synth_mix& m, double t, double gain);
// Impact for big moments: a sub drop, a noise burst and a crash.
void synth_boom(synth_mix& m, double t, double gain);
// Noise sweep that rises into the moment t + length.
void synth_riser(synth_mix& m, double t, double length, double gain);

// Tonal voices. pan -1 (left) .. 1 (right).
void synth_bass(synth_mix& m, double t, double length, double midi, double gain);
void synth_pad(synth_mix& m, double t, double length, const int* midi, int notes, double gain,
               double brightness);
void synth_pluck(synth_mix& m, double t, double midi, double gain, double pan);
void synth_lead(synth_mix& m, double t, double length, double midi, double gain);
// Short chord stab for the flashes.
void synth_stab(synth_mix& m, double t, const int* midi, int notes, double gain);

// Reverb of the send, soft saturation, fade-out over the last `fade_out`
// seconds, peak normalised to `peak`.
stereo_signal synth_master(synth_mix& m, double fade_out, float peak);
