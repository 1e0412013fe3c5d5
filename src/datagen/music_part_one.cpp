// Part one (A minor, about 135 beats per minute). The timeline's moments are
// fixed demo times that do not sit on one tempo, so the piece is a chain of
// sections, each stretched to start exactly on its moment: every section
// start is a downbeat with an impact, and the tempo drifts by a few percent
// from section to section, which the ear does not notice.
#include "datagen/music.h"
#include "datagen/synth.h"

#include <cmath>

namespace {

struct section {
    double t0, t1;
    int bars;
    double bar() const { return (t1 - t0) / bars; }
    double beat(double b) const { return t0 + b * (t1 - t0) / (bars * 4); }
};

struct chord {
    int root;     // bass note
    int pad[4];   // pad voicing
};

const chord chord_am = {33, {57, 60, 64, 69}};
const chord chord_f = {29, {53, 57, 60, 65}};
const chord chord_c = {36, {55, 60, 64, 67}};
const chord chord_g = {31, {55, 59, 62, 67}};
const chord chord_e = {28, {56, 59, 64, 68}};
const chord chord_dm = {38, {57, 62, 65, 69}};

const chord* progression_main[4] = {&chord_am, &chord_f, &chord_c, &chord_g};
const chord* progression_tense[4] = {&chord_f, &chord_g, &chord_am, &chord_e};
const chord* progression_dark[4] = {&chord_am, &chord_dm, &chord_f, &chord_e};

// Chord of bar b when a chord lasts two bars.
const chord& chord_at(const chord* const* prog, int bar) { return *prog[(bar / 2) % 4]; }

void pads(synth_mix& m, const section& s, const chord* const* prog, double gain, double bright)
{
    for (int b = 0; b < s.bars; b += 2) {
        const chord& c = chord_at(prog, b);
        double len = s.bar() * std::min(2, s.bars - b);
        synth_pad(m, s.t0 + b * s.bar(), len, c.pad, 4, gain, bright);
    }
}

void four_on_floor(synth_mix& m, const section& s, double kick, double snare, double hats, bool clap)
{
    for (int b = 0; b < s.bars * 4; ++b) {
        if (kick > 0)
            synth_kick(m, s.beat(b), kick);
        if (snare > 0 && b % 2 == 1) {
            synth_snare(m, s.beat(b), snare);
            if (clap)
                synth_clap(m, s.beat(b), snare * 0.6);
        }
        if (hats > 0) {
            synth_hat(m, s.beat(b + 0.5), hats, b % 4 == 3);
            synth_hat(m, s.beat(b + 0.25), hats * 0.45, false);
            synth_hat(m, s.beat(b + 0.75), hats * 0.45, false);
        }
    }
}

void bass_line(synth_mix& m, const section& s, const chord* const* prog, double gain)
{
    for (int b = 0; b < s.bars * 4; ++b) {
        int root = chord_at(prog, b / 4).root;
        double step = (s.beat(1) - s.beat(0)) * 0.5;
        synth_bass(m, s.beat(b + 0.5), step * 0.8, root + 12, gain);
        if (b % 2 == 1)
            synth_bass(m, s.beat(b + 0.75), step * 0.4, root + 24, gain * 0.6);
    }
}

void arpeggio(synth_mix& m, const section& s, const chord* const* prog, double gain)
{
    static const int order[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int i = 0; i < s.bars * 16; ++i) {
        const chord& c = chord_at(prog, i / 16);
        int note = c.pad[order[i % 8]] + ((i / 8) % 2 ? 12 : 0);
        synth_pluck(m, s.beat(i * 0.25), note, gain * (i % 4 == 0 ? 1.0 : 0.7), (i % 2 ? 0.5 : -0.5));
    }
}

// One two-bar phrase per chord of the progression, beats and notes.
struct melody_note {
    double beat, length;
    int note;
};

const melody_note melody[] = {
    {0, 2, 76}, {2, 1, 74}, {3, 1, 72}, {4, 2, 71}, {6, 1, 72}, {7, 1, 69},
    {8, 2, 69}, {10, 1, 72}, {11, 1, 77}, {12, 3, 76}, {15, 1, 74},
    {16, 2, 76}, {18, 1, 79}, {19, 1, 76}, {20, 2, 74}, {22, 2, 72},
    {24, 2, 71}, {26, 1, 74}, {27, 1, 79}, {28, 3, 76}, {31, 1, 74},
};

void lead_melody(synth_mix& m, const section& s, double gain, int transpose)
{
    for (int rep = 0; rep * 32 < s.bars * 4; ++rep)
        for (const melody_note& n : melody) {
            double b = rep * 32 + n.beat;
            if (b >= s.bars * 4)
                break;
            synth_lead(m, s.beat(b), (s.beat(n.length) - s.beat(0)) * 0.92, n.note + transpose, gain);
        }
}

} // namespace

stereo_signal music_part_one()
{
    synth_mix m = synth_make(MUSIC_ONE_SECONDS, 0x5eed0001u);

    // Intro under the noise and the advisory card: pads, a heartbeat, a riser into the objects.
    section intro = {0.0, 14.2, 8};
    pads(m, intro, progression_dark, 0.8, 0.15);
    for (int b = 2; b < 8; ++b) {
        synth_kick(m, intro.beat(b * 4), 0.35);
        synth_kick(m, intro.beat(b * 4 + 0.6), 0.2);
    }
    for (int b = 16; b < 32; ++b)
        synth_hat(m, intro.beat(b + 0.5), 0.25 + 0.02 * (b - 16), false);
    synth_riser(m, 14.2 - 2 * intro.bar(), 2 * intro.bar(), 0.9);

    // Objects appear.
    section objects = {14.2, 28.5, 8};
    synth_boom(m, 14.2, 1.0);
    pads(m, objects, progression_main, 0.7, 0.3);
    four_on_floor(m, objects, 0.9, 0.0, 0.6, false);
    bass_line(m, objects, progression_main, 0.7);
    synth_riser(m, 28.5 - objects.bar(), objects.bar(), 0.8);

    // The group's logo wobbles in.
    section logo = {28.5, 43.08, 8};
    synth_boom(m, 28.5, 1.0);
    pads(m, logo, progression_main, 0.55, 0.45);
    four_on_floor(m, logo, 1.0, 0.8, 0.8, true);
    bass_line(m, logo, progression_main, 0.8);
    arpeggio(m, logo, progression_main, 0.45);

    // Flashes: white stabs, then grey ones, each hit on its window's start.
    section flashes = {43.08, 53.8, 6};
    pads(m, flashes, progression_tense, 0.6, 0.5);
    four_on_floor(m, flashes, 0.9, 0.6, 0.7, true);
    bass_line(m, flashes, progression_tense, 0.8);
    const int stab_hi[4] = {69, 72, 76, 81};
    const int stab_lo[4] = {64, 68, 71, 76};
    for (double t : {43.08, 43.93, 44.26}) {
        synth_stab(m, t, stab_hi, 4, 1.0);
        synth_crash(m, t, 0.8);
        synth_kick(m, t, 1.0);
        synth_snare(m, t, 0.8);
    }
    for (double t : {46.65, 47.53, 47.74, 50.22, 51.11, 51.35}) {
        synth_stab(m, t, stab_lo, 4, 0.75);
        synth_clap(m, t, 0.7);
    }

    // Break while the logo dissolves, riser into "presents".
    section brk = {53.8, 57.35, 2};
    pads(m, brk, progression_dark, 0.9, 0.2);
    synth_riser(m, 53.8, 57.35 - 53.8, 1.0);

    section presents = {57.35, 72.0, 8};
    synth_boom(m, 57.35, 1.0);
    pads(m, presents, progression_main, 0.55, 0.5);
    four_on_floor(m, presents, 1.0, 0.8, 0.8, true);
    bass_line(m, presents, progression_main, 0.85);
    arpeggio(m, presents, progression_main, 0.4);
    for (double t : {61.03, 64.41}) { // the meteor's extra wobbles
        synth_crash(m, t, 0.6);
        synth_stab(m, t, stab_hi, 4, 0.6);
    }

    // The title, with the lead; a build into the first level fade.
    section title = {72.0, 86.04, 8};
    synth_boom(m, 72.0, 1.0);
    pads(m, title, progression_main, 0.5, 0.55);
    four_on_floor(m, title, 1.0, 0.8, 0.8, true);
    bass_line(m, title, progression_main, 0.85);
    lead_melody(m, title, 0.9, 0);
    for (int i = 0; i < 16; ++i)
        synth_snare(m, title.beat(28 + i * 0.25), 0.25 + 0.04 * i);
    synth_riser(m, 86.04 - 2 * title.bar(), 2 * title.bar(), 0.9);

    // The cube section, darker and heavier.
    section cube = {86.04, 100.35, 8};
    synth_boom(m, 86.04, 1.2);
    pads(m, cube, progression_dark, 0.6, 0.35);
    four_on_floor(m, cube, 1.1, 0.9, 0.8, true);
    bass_line(m, cube, progression_dark, 1.0);
    arpeggio(m, cube, progression_dark, 0.35);

    section cubev = {100.35, 114.29, 8};
    synth_boom(m, 100.35, 1.1);
    pads(m, cubev, progression_main, 0.55, 0.6);
    four_on_floor(m, cubev, 1.0, 0.9, 0.9, true);
    bass_line(m, cubev, progression_main, 0.9);
    arpeggio(m, cubev, progression_main, 0.45);
    lead_melody(m, cubev, 0.7, 12);

    section morph = {114.29, 128.99, 8};
    synth_boom(m, 114.29, 1.2);
    synth_stab(m, 115.6, stab_hi, 4, 0.7); // the texture starts to morph
    pads(m, morph, progression_tense, 0.6, 0.6);
    four_on_floor(m, morph, 1.0, 0.9, 0.9, true);
    bass_line(m, morph, progression_tense, 0.9);
    arpeggio(m, morph, progression_tense, 0.45);
    synth_riser(m, 128.99 - morph.bar(), morph.bar(), 0.9);

    // Last picture, then the drums leave and the pads carry the end.
    section outro = {128.99, 137.67, 5};
    synth_boom(m, 128.99, 1.2);
    pads(m, outro, progression_main, 0.6, 0.45);
    four_on_floor(m, outro, 1.0, 0.8, 0.8, true);
    bass_line(m, outro, progression_main, 0.9);
    lead_melody(m, outro, 0.8, 0);
    section tail = {137.67, MUSIC_ONE_SECONDS, 6};
    synth_crash(m, 137.67, 0.7);
    synth_kick(m, 137.67, 0.9);
    pads(m, tail, progression_dark, 0.85, 0.3);
    for (int b = 0; b < 3; ++b)
        synth_kick(m, tail.beat(b * 4), 0.4 - 0.1 * b);

    return synth_master(m, 7.0, 0.7f);
}
