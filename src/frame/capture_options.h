// The settings of --capture beside its file name, as the command line gives them.
#pragma once
#include "platform/video_writer.h"

#include <string>

// Defaults: visually lossless, and fast enough for a capture several times
// faster than real time at 1080p on two cores.
constexpr int CAPTURE_DEFAULT_CRF = 18;
constexpr const char* CAPTURE_DEFAULT_PRESET = "superfast";

struct capture_options {
    std::string path;
    int width = 0, height = 0;                   // --capture-size; 0 x 0: native 512 x 384
    bool smooth = false;                         // --capture-filter smooth
    video_audio audio = video_audio::automatic;  // --audio aac|pcm
    int crf = CAPTURE_DEFAULT_CRF;               // --crf N
    std::string preset = CAPTURE_DEFAULT_PRESET; // --preset NAME
    bool quiet = false;                          // --quiet: no progress line
};
