// One channel of the sound layer: its decoded sound, filled by a decoding
// thread while it already plays, and its playing state (guarded by the
// layer's lock; see bass.cpp).
#pragma once
#include "platform/bass.h"
#include "platform/bass_decode.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct bass_sync_entry {
    uint32_t handle;
    uint32_t type;
    bass_sync_proc proc;
    uint32_t user;
};

// Decoded frames live in fixed blocks that never move, so the mixer reads
// them while the decoder appends. `ready` counts the frames written; a block
// pointer is set before `ready` passes into it (release/acquire).
constexpr uint32_t BASS_BLOCK_FRAMES = 65536; // 256 KB of stereo s16
constexpr uint32_t BASS_MAX_BLOCKS =
    static_cast<uint32_t>((BASS_MAX_FRAMES + BASS_BLOCK_FRAMES - 1) / BASS_BLOCK_FRAMES);

// Frames decoded before a load returns: enough to hear the start at once and
// to know that the file holds audio; the rest follows on the thread.
constexpr uint64_t BASS_PRIME_FRAMES = BASS_RATE; // 1 s

struct bass_channel {
    // Playing state, under the layer's lock.
    uint32_t handle = 0;
    bool module = false;
    uint32_t flags = 0;
    bool loop = false;
    bool playing = false;
    uint64_t pos = 0; // next frame to play
    std::vector<bass_sync_entry> syncs;
    uint32_t sync_count = 0;

    // Decoded sound, written by the decoder only.
    std::unique_ptr<int16_t[]> blocks[BASS_MAX_BLOCKS];
    std::atomic<uint64_t> ready{0};
    std::atomic<bool> complete{false}; // set after the last `ready` store

    std::vector<uint8_t> bytes; // the encoded file when it came from memory or a range
    bass_decoder* decoder = nullptr;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::mutex progress_lock;
    std::condition_variable progress;

    ~bass_channel(); // stops and joins the decoder
};

// Opens the source (the channel's `bytes` when `source` points at them),
// decodes the first BASS_PRIME_FRAMES and leaves the rest to a thread.
// False with `why` when the file does not open or holds no audio.
bool bass_channel_open(bass_channel& c, const bass_source& source, bool module, std::string& why);

// Waits until `frames` frames are decoded or the sound is complete.
void bass_channel_wait(bass_channel& c, uint64_t frames);

// The frames at `frame` (< ready), and how many follow contiguously.
inline const int16_t* bass_channel_at(const bass_channel& c, uint64_t frame, uint64_t& run)
{
    uint64_t block = frame / BASS_BLOCK_FRAMES, inside = frame % BASS_BLOCK_FRAMES;
    run = BASS_BLOCK_FRAMES - inside;
    return c.blocks[block].get() + inside * BASS_CHANNELS;
}
