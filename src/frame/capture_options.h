// The settings of --capture beside its file name, as the command line gives them.
#pragma once
#include "platform/video_writer.h"

#include <string>

// Defaults: visually lossless, and libx264's fastest preset: the encoder is
// what bounds a 1080p capture's speed (the show renders several times faster).
constexpr int CAPTURE_DEFAULT_CRF = 18;
constexpr const char* CAPTURE_DEFAULT_PRESET = "ultrafast";

struct capture_options {
    std::string path;
    int width = 0, height = 0;                   // --capture-size; 0 x 0: native 512 x 384
    bool smooth = false;                         // --capture-filter smooth
    video_audio audio = video_audio::automatic;  // --audio aac|pcm
    int crf = CAPTURE_DEFAULT_CRF;               // --crf N
    std::string preset = CAPTURE_DEFAULT_PRESET; // --preset NAME
    bool quiet = false;                          // --quiet: no progress line
};
