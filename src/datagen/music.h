// The two pieces of music of the show, written against its timeline.
#pragma once
#include "datagen/audio_encoder.h"

// Part one plays from demo time 0; its moments are demo times.
constexpr double MUSIC_ONE_SECONDS = 148.0;
// Part two starts at the change of music: part one ends on the first frame
// at or after 147.49 s (147.50 at 60 frames per second), the player waits
// 200 ms, then opens the second file and starts the device (about 20 ms),
// so its sample 0 sounds at about demo time 147.72. The cut cycle of part
// two changes on multiples of 0.375 s of demo time: the beats of this piece
// (160 per minute) sit on that grid.
constexpr double MUSIC_TWO_SECONDS = 130.0;
constexpr double MUSIC_TWO_START = 147.72;
constexpr double MUSIC_TWO_BEAT = 0.375;

stereo_signal music_part_one();
stereo_signal music_part_two();
