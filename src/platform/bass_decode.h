// FFmpeg side of the sound layer: one whole file (or memory block) decoded and
// resampled to 44 100 Hz interleaved stereo s16.
#pragma once
#include "platform/bass.h"

#include <cstddef>
#include <string>

// Where the encoded bytes come from: a path, or `size` bytes at `data`.
struct bass_source {
    const char* path = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The longest sound a channel holds: 30 minutes (about 318 MB of samples).
// Longer files fail rather than exhaust memory.
constexpr uint64_t BASS_MAX_FRAMES = uint64_t(30) * 60 * BASS_RATE;

// module: read through FFmpeg's libopenmpt demuxer only (a tracker module);
// else any audio FFmpeg can open. On failure `why` says what was wrong.
bool bass_decode(const bass_source& source, bool module, bass_pcm& out, std::string& why);
