// Reads back a video file written by the capture: its streams decoded whole.
#pragma once
#include <cstdint>
#include <string>

struct media_probe {
    int video_streams = 0, audio_streams = 0;
    int width = 0, height = 0;
    int64_t video_frames = 0;
    int sample_rate = 0, channels = 0;
    int64_t audio_frames = 0; // sample frames
    int peak = 0;             // largest absolute sample (s16 audio)
    std::string error;
};

// False (with error) when the file cannot be opened or decoded.
bool probe_media(const std::string& path, media_probe& p);
