// --capture: the shown frames and the music that goes with them into one video
// file. After each frame, frames/fps seconds of sound are pulled from the
// silent sink (bass_pump), so picture and sound stay in step whatever the
// machine's speed; while no music is up (the change of music, after the show)
// the sound is silence. A progress line on standard error counts the seconds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct video_writer;

struct capture {
    video_writer* writer = nullptr;
    std::string path;
    double fps = 60;
    double start = 0;        // demo time of the first frame
    double show_end = 0;     // demo time the show ends at, for the progress line
    int64_t frames = 0;      // frames written
    uint64_t audio_frames = 0; // sample frames written
    std::vector<int16_t> scratch;
    bool failed = false;     // a write failed: said once, nothing more is written
};

// Opens the file for 512 x 384 frames; false with one line on standard error.
bool capture_open(capture& c, const std::string& path, double fps, double start, double show_end);
// One shown frame of width x height pixels and its share of the sound.
void capture_frame(capture& c, const uint32_t* pixels);
// Finishes the file; false (with its line) when the file is not whole.
bool capture_close(capture& c);
