// The frame hash of --hash: 64-bit FNV-1a over every shown 512 x 384 console
// image in order, taken a 64-bit word (two pixels, little-endian) at a step
// rather than a byte, so that it keeps up with the frame loop. Two runs on the
// same virtual clock and keys show the same frames and so give the same hash.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint64_t FRAME_HASH_BASIS = 0xcbf29ce484222325ull; // FNV-1a 64 offset basis
constexpr uint64_t FRAME_HASH_PRIME = 0x100000001b3ull;      // FNV-1a 64 prime

struct frame_hash {
    uint64_t value = FRAME_HASH_BASIS;
    int64_t frames = 0;
};

// Adds one frame of `count` pixels (an odd last pixel is a word of its own).
void frame_hash_add(frame_hash& h, const uint32_t* pixels, size_t count);
// "frame hash: %016llx (N frames)", without the newline.
std::string frame_hash_line(const frame_hash& h);
