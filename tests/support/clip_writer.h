// Writes video clips through FFmpeg for the clip suites: an AVI file of
// synthetic frames in a chosen codec.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

enum clip_codec {
    CLIP_RAW_BGR24, // uncompressed, exact
    CLIP_MJPEG,     // every frame a keyframe, lossy
    CLIP_MPEG4,     // keyframe every `gop` frames, predicted frames between
    CLIP_MPEG4_B,   // the same with two B-frames between references (stored in decoding order)
};

// pixel(frame, x, y) gives 0x00RRGGBB of the picture, row 0 at the top.
using clip_pixel_fn = std::function<uint32_t(int frame, int x, int y)>;

// Frames per second fps_num / fps_den. False (with a line on stderr) on failure.
bool write_clip(const std::string& path, clip_codec codec, int width, int height, int frames,
                int fps_num, int fps_den, const clip_pixel_fn& pixel, int gop = 12);
