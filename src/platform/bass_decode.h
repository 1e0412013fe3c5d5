// FFmpeg side of the sound layer: one whole file (or memory block) decoded and
// resampled to 44 100 Hz interleaved stereo s16.
#pragma once
#include "loaders/input_limits.h"
#include "platform/bass.h"

#include <cstddef>
#include <string>
#include <vector>

// Where the encoded bytes come from: a path, or `size` bytes at `data`.
struct bass_source {
    const char* path = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The longest sound a channel holds (LIMIT_SOUND_SECONDS, about 318 MB of
// samples). Longer files fail rather than exhaust memory.
constexpr uint64_t BASS_MAX_FRAMES = uint64_t{LIMIT_SOUND_SECONDS} * BASS_RATE;

// An open file decoding packet by packet, so that a channel can start playing
// while the rest is decoded on a thread. One thread at a time uses a decoder.
struct bass_decoder;

// module: read through FFmpeg's libopenmpt demuxer only (a tracker module);
// else any audio FFmpeg can open. Null on failure, with `why` saying what was
// wrong. A memory source must outlive the decoder.
bass_decoder* bass_decoder_open(const bass_source& source, bool module, std::string& why);

// The container's idea of the length in frames (0 when unknown); for reserving.
uint64_t bass_decoder_estimate(const bass_decoder* decoder);

enum bass_decode_status { BASS_DECODE_MORE, BASS_DECODE_END, BASS_DECODE_FAILED };

// Decodes the next packet and appends its frames (maybe none) to `out`. END
// once the file is done (with the codec's and resampler's tails appended);
// FAILED with `why` when the file held no audio at all or broke the decoder.
bass_decode_status bass_decoder_next(bass_decoder* decoder, std::vector<int16_t>& out,
                                     std::string& why);
void bass_decoder_close(bass_decoder* decoder);

// The whole file at once.
bool bass_decode(const bass_source& source, bool module, bass_pcm& out, std::string& why);
