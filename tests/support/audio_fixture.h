// Shared by the sound suites: small music files made in the test itself, with
// FFmpeg's own encoders and a hand-written tracker module.
#pragma once
#include "support/files.h"
#include <cstdint>
#include <string>
#include <vector>

// A sine tone of `seconds` at half amplitude (440 Hz left, 660 Hz right when
// stereo), encoded by `encoder` ("libmp3lame", "libvorbis") into the container
// the path's extension names. False (with `why`) when FFmpeg refuses.
bool write_tone_file(const std::string& path, const char* encoder, int rate, int channels,
                     double seconds, std::string* why = nullptr);

// Deterministic noise in [-0.25, 0.25] (sample frame n, channel c), and a file
// of it: with a lossless encoder ("flac") every decoded sample is known.
float fixture_noise(int64_t n, int c);
bool write_noise_file(const std::string& path, const char* encoder, int rate, int channels,
                      double seconds, std::string* why = nullptr);

// A four-channel ProTracker module ("M.K."): one square-wave sample struck on
// row 0 of its one pattern, played once at speed 6, 125 BPM: 64 rows of
// 0.12 s, 7.68 s in all.
bool write_test_mod(const std::string& path);
constexpr double TEST_MOD_SECONDS = 7.68;


// A fresh directory for one suite's files, under the test temporary directory.
std::string make_temp_dir(const std::string& name);
