// The video clip of part two: a neon horizon flown over, looping seamlessly,
// painted frame by frame and encoded through libavformat and libavcodec.
#pragma once
#include "datagen/pictures.h"

#include <string>
#include <vector>

constexpr int CLIP_W = 256;   // a multiple of 4: the frames' rows need no padding
constexpr int CLIP_H = 144;
constexpr int CLIP_FPS = 25;
constexpr int CLIP_FRAMES = 100; // 4 s

// Frame i of the loop as the show should display it.
painted clip_paint_frame(int i);

// Writes an AVI with one MJPEG video stream (full-range 4:2:0, fixed quality,
// one encoder thread, bit-exact). Frames are stored mirrored left to right:
// the show's clip reader hands its pixels out in reverse order from a
// bottom-up bitmap, which mirrors the picture, so the stored mirror image is
// shown the right way round. Returns false after printing one line.
bool clip_write_avi(const std::string& path);
