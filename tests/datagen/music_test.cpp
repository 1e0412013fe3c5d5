// The two pieces of music, synthesized in-process: their lengths, their
// levels, and onsets on the timeline's moments.
#include "datagen/music.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each piece is synthesized once per test process, and only when a test asks for it.
struct datagen_music : ::testing::Test {
    static const stereo_signal& one()
    {
        static const stereo_signal s = music_part_one();
        return s;
    }
    static const stereo_signal& two()
    {
        static const stereo_signal s = music_part_two();
        return s;
    }
};

// Mean square of both channels over [t0, t1) seconds of the file.
double energy(const stereo_signal& s, double t0, double t1)
{
    long a = (long)(t0 * AUDIO_RATE), b = (long)(t1 * AUDIO_RATE);
    double sum = 0;
    for (long i = std::max(0L, a); i < b && i < (long)s.left.size(); ++i)
        sum += s.left[(size_t)i] * s.left[(size_t)i] + s.right[(size_t)i] * s.right[(size_t)i];
    return sum / std::max(1L, b - a);
}

// A hit at t: the 30 ms after it are clearly louder than the 30 ms before.
bool onset_at(const stereo_signal& s, double t)
{
    return energy(s, t, t + 0.03) > 2.0 * energy(s, t - 0.03, t);
}

} // namespace

TEST_F(datagen_music, lengths_match_the_parts_and_levels_stay_below_full_scale)
{
    for (const stereo_signal* s : {&one(), &two()}) {
        ASSERT_EQ(s->left.size(), s->right.size());
        float peak = 0;
        for (size_t i = 0; i < s->left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(s->left[i]) && std::isfinite(s->right[i]));
            peak = std::max(peak, std::max(std::fabs(s->left[i]), std::fabs(s->right[i])));
        }
        // Normalised with headroom for the encoders' overshoot.
        EXPECT_GE(peak, 0.6f);
        EXPECT_LE(peak, 0.7f + 1e-4f);
    }
    EXPECT_EQ(one().left.size(), (size_t)std::llround(MUSIC_ONE_SECONDS * AUDIO_RATE));
    EXPECT_EQ(two().left.size(), (size_t)std::llround(MUSIC_TWO_SECONDS * AUDIO_RATE));
    // Part one lasts until 147.49 s, part two until 276.46 s of demo time.
    EXPECT_GE(MUSIC_ONE_SECONDS, 147.49);
    EXPECT_GE(MUSIC_TWO_START + MUSIC_TWO_SECONDS, 276.46);
}

TEST_F(datagen_music, part_one_hits_the_flashes_fades_and_logo_moments)
{
    // White flashes brightest at their window starts, grey ones too.
    for (double t : {43.08, 43.93, 44.26, 46.65, 47.53, 50.22, 51.11})
        EXPECT_TRUE(onset_at(one(), t)) << t;
    // Level fades, logo sequences and the pictures' entries.
    for (double t : {14.2, 28.5, 57.35, 72.0, 86.04, 100.35, 114.29, 128.99})
        EXPECT_TRUE(onset_at(one(), t)) << t;
}

TEST_F(datagen_music, part_two_beats_sit_on_the_cut_cycle_grid)
{
    // From 204.5 s the cut cycle changes on every multiple of 0.375 s of demo
    // time; the piece starts at the change of music. Checked from the first
    // whole bar after the cycle's opening impact (205.5 s) to the greetings.
    int beats = 0;
    for (int k = 548; k * MUSIC_TWO_BEAT < 229.0; ++k, ++beats)
        EXPECT_TRUE(onset_at(two(), k * MUSIC_TWO_BEAT - MUSIC_TWO_START)) << "beat at " << k * MUSIC_TWO_BEAT;
    // Half a beat off the grid there is no such step.
    int off = 0;
    for (int k = 548; k * MUSIC_TWO_BEAT < 229.0; ++k)
        off += onset_at(two(), (k + 0.5) * MUSIC_TWO_BEAT - MUSIC_TWO_START + 0.06);
    EXPECT_LT(off, beats / 4);
    for (double t : {163.0, 175.0, 204.5, 237.0})
        EXPECT_TRUE(onset_at(two(), t - MUSIC_TWO_START)) << t;
}
