// Reads back a video file written by the capture: its streams decoded whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct media_probe {
    int video_streams = 0, audio_streams = 0;
    std::string video_codec, audio_codec; // decoder names ("h264", "aac", "pcm_s16le")
    int width = 0, height = 0;
    int64_t video_frames = 0;
    int sample_rate = 0, channels = 0;
    int64_t audio_frames = 0; // sample frames decoded (what a player plays)
    int peak = 0;             // largest absolute sample, in s16 units
    double video_seconds = 0, audio_seconds = 0; // the streams' lengths as the container gives them
    bool faststart = false;   // MP4 / QuickTime: the index is in front of the media data
    std::vector<float> left;  // the decoded left channel, -1..1
    std::vector<uint32_t> first_frame; // the first picture as 0x00RRGGBB, width x height
    std::string error;
};

// False (with error) when the file cannot be opened or decoded.
bool probe_media(const std::string& path, media_probe& p);
