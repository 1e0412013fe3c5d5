// The settings of --capture beside its file name, as the command line gives them.
#pragma once
#include "platform/video_writer.h"

#include <cstdint>
#include <string>

// Defaults: visually lossless, and libx264's fastest preset: the encoder is
// what bounds a 1080p capture's speed (the show renders several times faster).
constexpr int CAPTURE_DEFAULT_CRF = 18;
constexpr const char* CAPTURE_DEFAULT_PRESET = "ultrafast";

// The bit rate ceiling of the video at 1080p (in proportion at other sizes,
// never below the minimum): the quality of CRF 18 everywhere but in the
// frames of full-screen noise, which would otherwise take 50 Mbit/s and more.
constexpr int64_t CAPTURE_HD_BITRATE = 24000000;
constexpr int64_t CAPTURE_MIN_BITRATE = 4000000;

struct capture_options {
    std::string path;
    int width = 0, height = 0;                   // --capture-size; 0 x 0: native 512 x 384
    bool smooth = false;                         // --capture-filter smooth
    video_audio audio = video_audio::automatic;  // --audio aac|pcm
    int crf = CAPTURE_DEFAULT_CRF;               // --crf N
    std::string preset = CAPTURE_DEFAULT_PRESET; // --preset NAME
    bool quiet = false;                          // --quiet: no progress line
};
