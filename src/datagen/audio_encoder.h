// Encodes a stereo 44 100 Hz float signal into a music file through
// libavformat and libavcodec: MP3 with libmp3lame or Ogg Vorbis with
// libvorbis, picked by the file's extension. Bit-exact flags, one encoder
// thread and no metadata, so the same samples always give the same bytes.
#pragma once
#include <string>
#include <vector>

constexpr int AUDIO_RATE = 44100;

struct stereo_signal {
    std::vector<float> left, right; // equal lengths, samples in -1..1
};

// Returns false after printing one line naming the file and the reason.
bool audio_encode(const std::string& path, const stereo_signal& s, int bit_rate);
