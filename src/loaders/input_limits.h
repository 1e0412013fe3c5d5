// How large anything read from a file may become in memory: the one set of
// limits of every reader of outside data (pictures, the video clip, sound,
// the pack archive). Each is checked against what a header claims before
// anything is allocated from it; a file over a limit fails with one line
// naming the file and the limit. The README lists the same values.
//
// The values leave room for any reasonable real file (4K pictures and clips,
// studio sample rates, a long album track) while keeping a small hostile file
// from reserving gigabytes.
#pragma once
#include <cstdint>

// Largest picture a decoder returns (PNG, JPG, TGA): 4096 x 4096 pixels,
// 64 MiB of pixels.
constexpr int64_t LIMIT_PICTURE_PIXELS = int64_t{4096} * 4096;

// Largest image gtex_create makes: every picture, texture and clip frame
// lives in one. Also keeps the 32-bit byte count of an image exact.
constexpr int64_t LIMIT_TEXTURE_PIXELS = int64_t{4096} * 4096;

// Largest frame of the video clip: 4096 x 2160 pixels (4K cinema). A frame
// costs about ten bytes a pixel on the way (decoder, converter, bitmap, image).
constexpr int64_t LIMIT_CLIP_FRAME_PIXELS = int64_t{4096} * 2160;

// Highest sample rate of a sound file, in Hz. The resampler's filter grows
// with the ratio to the output rate: a 1.2 GHz claim would cost gigabytes.
constexpr int LIMIT_SAMPLE_RATE = 384000;

// Longest decoded sound, in seconds (30 minutes, about 318 MB at 44 100 Hz
// stereo): a longer file fails.
constexpr int LIMIT_SOUND_SECONDS = 30 * 60;

// Decoded sound reserved ahead of decoding when a container states its
// length, in seconds (about 1.8 MB); the buffer grows as decoding goes, so a
// false length costs no more than this.
constexpr int LIMIT_SOUND_RESERVE_SECONDS = 10;

// libjpeg's own working memory beside the picture (max_memory_to_use): enough
// for the whole-image coefficient buffers of a progressive picture at the
// picture limit (three full-size components of 2-byte coefficients).
constexpr int64_t LIMIT_JPEG_MEMORY = int64_t{128} << 20;

// Most scans a progressive JPG may hold. Real encoders write about ten; each
// scan makes the library pass over the whole coefficient buffer again.
constexpr int LIMIT_JPEG_SCANS = 500;

// Largest raw size of a pack archive member (128 MiB) and the largest ratio
// of its raw size to its stored size. Deflate cannot expand beyond 1032:1, so
// the ratio refuses only impossible claims; the raw limit bounds the rest.
constexpr int64_t LIMIT_PACK_MEMBER_BYTES = int64_t{128} << 20;
constexpr int64_t LIMIT_PACK_RATIO = 1032;

static_assert(LIMIT_PICTURE_PIXELS <= LIMIT_TEXTURE_PIXELS, "a picture becomes an image");
static_assert(LIMIT_CLIP_FRAME_PIXELS <= LIMIT_TEXTURE_PIXELS, "a clip frame becomes an image");
static_assert(LIMIT_TEXTURE_PIXELS * 4 <= INT32_MAX, "an image's byte count is 32-bit");
