// Part two (E minor, 160 beats per minute). Beats fall on multiples of
// 0.375 s of demo time and bars (four beats, one full cut cycle of negative
// scene, plasma, scene and tunnel) on multiples of 1.5 s, so the negative
// frames land on the downbeats. Moments of the timeline that lie off that
// grid (the scene's return at 163, the video at 175, the cut cycle's start at
// 204.5, the greetings at 230) get an accent of their own on the exact time.
#include "datagen/music.h"
#include "datagen/synth.h"

#include <cmath>

namespace {

constexpr double BAR = 4 * MUSIC_TWO_BEAT;

// Demo time of beat b (beat 0 at demo time 0).
double beat_time(double b) { return b * MUSIC_TWO_BEAT; }
// The mix runs on the file's own clock.
double file_time(double demo_t) { return demo_t - MUSIC_TWO_START; }
// First bar number at or after a demo time.
int bar_at(double demo_t) { return (int)std::ceil(demo_t / BAR - 1e-9); }

struct chord {
    int root;
    int pad[4];
};

const chord chord_em = {40, {59, 62, 64, 67}};
const chord chord_c = {36, {60, 64, 67, 71}};
const chord chord_g = {43, {59, 62, 67, 71}};
const chord chord_d = {38, {57, 62, 66, 69}};
const chord chord_am = {45, {57, 60, 64, 69}};
const chord chord_b = {47, {59, 63, 66, 71}};
const chord* prog_main[4] = {&chord_em, &chord_c, &chord_g, &chord_d};
const chord* prog_drive[4] = {&chord_em, &chord_am, &chord_c, &chord_b};

const chord& chord_of(const chord* const* prog, int bar) { return *prog[((bar % 4) + 4) % 4]; }

struct span {
    int bar0, bar1; // bars [bar0, bar1), absolute bar numbers of demo time
};

void pads(synth_mix& m, span s, const chord* const* prog, double gain, double bright)
{
    for (int b = s.bar0; b < s.bar1; ++b)
        synth_pad(m, file_time(b * BAR), BAR, chord_of(prog, b).pad, 4, gain, bright);
}

void drums(synth_mix& m, span s, double kick, double clap, double hats, bool half_time)
{
    for (int b = s.bar0 * 4; b < s.bar1 * 4; ++b) {
        double t = file_time(beat_time(b));
        int in_bar = b % 4;
        if (kick > 0 && (!half_time || in_bar == 0 || (in_bar == 2 && b % 8 == 6)))
            synth_kick(m, t, kick);
        if (clap > 0 && (half_time ? in_bar == 2 : (in_bar == 1 || in_bar == 3))) {
            synth_clap(m, t, clap);
            synth_snare(m, t, clap * 0.7);
        }
        if (hats > 0) {
            synth_hat(m, t + 0.5 * MUSIC_TWO_BEAT, hats, in_bar == 3);
            synth_hat(m, t + 0.25 * MUSIC_TWO_BEAT, hats * 0.4, false);
            synth_hat(m, t + 0.75 * MUSIC_TWO_BEAT, hats * 0.5, false);
        }
    }
}

void bass(synth_mix& m, span s, const chord* const* prog, double gain)
{
    for (int b = s.bar0 * 4; b < s.bar1 * 4; ++b) {
        int root = chord_of(prog, b / 4).root;
        double t = file_time(beat_time(b));
        synth_bass(m, t + 0.5 * MUSIC_TWO_BEAT, 0.4 * MUSIC_TWO_BEAT, root, gain);
        synth_bass(m, t + 0.75 * MUSIC_TWO_BEAT, 0.2 * MUSIC_TWO_BEAT, root + 12, gain * 0.5);
    }
}

void arps(synth_mix& m, span s, const chord* const* prog, double gain)
{
    static const int order[8] = {0, 2, 1, 3, 2, 0, 3, 1};
    for (int i = s.bar0 * 16; i < s.bar1 * 16; ++i) {
        const chord& c = chord_of(prog, i / 16);
        int note = c.pad[order[i % 8]] + 12;
        synth_pluck(m, file_time(beat_time(i * 0.25)), note, gain * (i % 4 == 0 ? 1.0 : 0.65),
                    (i % 2 ? 0.6 : -0.6));
    }
}

struct melody_note {
    double beat, length;
    int note;
};

// Four bars, one chord each.
const melody_note melody[] = {
    {0, 1.5, 71}, {1.5, 0.5, 69}, {2, 1, 67}, {3, 1, 64},
    {4, 2, 67}, {6, 1, 71}, {7, 1, 72},
    {8, 1.5, 74}, {9.5, 0.5, 71}, {10, 2, 67},
    {12, 1, 66}, {13, 1, 69}, {14, 2, 74},
};

void lead(synth_mix& m, span s, double gain)
{
    for (int b = s.bar0; b < s.bar1; b += 4)
        for (const melody_note& n : melody) {
            double at = b * 4 + n.beat;
            if (at >= s.bar1 * 4)
                break;
            synth_lead(m, file_time(beat_time(at)), n.length * MUSIC_TWO_BEAT * 0.9, n.note, gain);
        }
}

void accent(synth_mix& m, double demo_t, double gain)
{
    synth_boom(m, file_time(demo_t), gain);
}

} // namespace

stereo_signal music_part_two()
{
    synth_mix m = synth_make(MUSIC_TWO_SECONDS, 0x5eed0002u);
    double end_t = MUSIC_TWO_START + MUSIC_TWO_SECONDS;

    // Scene with the accident overlay; a pickup roll before the first downbeat.
    int first = bar_at(MUSIC_TWO_START); // 148.5
    for (double b = first * 4 - 2; b < first * 4; b += 0.25)
        synth_snare(m, file_time(beat_time(b)), 0.3 + 0.3 * (b - (first * 4 - 2)));
    accent(m, first * BAR, 1.0);
    span scene = {first, bar_at(156.0)};
    pads(m, scene, prog_main, 0.5, 0.4);
    drums(m, scene, 1.0, 0.8, 0.7, false);
    bass(m, scene, prog_main, 0.9);

    // Scene off: only the overlay on black. Pads, then a fill into its return at 163.
    span dark = {bar_at(156.0), bar_at(163.0)};
    synth_crash(m, file_time(156.0), 0.7);
    pads(m, dark, prog_main, 0.9, 0.2);
    for (double b = 0; b < 8; b += 0.5)
        synth_snare(m, file_time(163.0 - 3.0 + b * 0.375), 0.2 + 0.05 * b);
    accent(m, 163.0, 1.1);

    span scene2 = {bar_at(163.0), bar_at(175.0)};
    pads(m, scene2, prog_main, 0.45, 0.55);
    drums(m, scene2, 1.0, 0.85, 0.8, false);
    bass(m, scene2, prog_main, 0.95);
    arps(m, scene2, prog_main, 0.35);

    // The clip: half time, melody over arpeggios; a riser into the cut cycle.
    accent(m, 175.0, 1.0);
    span clip = {bar_at(175.0), bar_at(204.5)};
    pads(m, clip, prog_main, 0.55, 0.5);
    drums(m, clip, 0.9, 0.8, 0.6, true);
    bass(m, clip, prog_main, 0.8);
    arps(m, clip, prog_main, 0.4);
    lead(m, {bar_at(177.0), bar_at(201.0)}, 0.75);
    synth_riser(m, file_time(201.0), 3.5, 1.0);

    // Cut cycle: every beat a cut, the negative scene on each downbeat.
    accent(m, 204.5, 1.2);
    span cuts = {bar_at(204.5), bar_at(229.5)};
    pads(m, cuts, prog_drive, 0.45, 0.65);
    drums(m, cuts, 1.1, 0.9, 0.9, false);
    bass(m, cuts, prog_drive, 1.0);
    arps(m, cuts, prog_drive, 0.4);
    for (int b = cuts.bar0; b < cuts.bar1; b += 4)
        synth_crash(m, file_time(b * BAR), 0.4);

    // Greetings: breakdown, then the long trail.
    span greets = {bar_at(229.5), bar_at(237.0)};
    synth_crash(m, file_time(230.0), 0.8);
    pads(m, greets, prog_main, 0.8, 0.45);
    drums(m, greets, 0.0, 0.5, 0.6, true);
    lead(m, greets, 0.7);
    synth_riser(m, file_time(234.0), 3.0, 1.0);

    accent(m, 237.0, 1.2);
    span trail = {bar_at(237.0), bar_at(268.5)};
    pads(m, trail, prog_drive, 0.5, 0.6);
    drums(m, trail, 1.1, 0.9, 0.9, false);
    bass(m, trail, prog_drive, 1.0);
    arps(m, trail, prog_drive, 0.35);
    lead(m, {bar_at(243.0), bar_at(267.0)}, 0.75);

    span outro = {bar_at(268.5), bar_at(end_t) + 1};
    synth_crash(m, file_time(268.5), 0.8);
    pads(m, outro, prog_main, 0.8, 0.3);
    drums(m, {outro.bar0, outro.bar0 + 3}, 0.6, 0.0, 0.4, true);

    return synth_master(m, 6.0, 0.65f); // Vorbis overshoots its input peak by up to 2 dB
}
