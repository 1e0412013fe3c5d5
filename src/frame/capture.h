// --capture: the shown frames and the music that goes with them into one video
// file, video time equal to demo time. After each frame, frames/fps seconds of
// sound are pulled from the silent sink (bass_pump), so picture and sound stay
// in step whatever the machine's speed; while no music is up (the change of
// music, after the show) the sound is silence. When the virtual clock moves on
// by more than a frame between two shown frames (the 200 ms pause at the change
// of music), the last frame is repeated for the time that passed, as a viewer
// of a live run sees the picture hold.
//
// Frames are scaled and encoded on a worker thread (the encoder adds its own),
// handed over through a bounded queue, so rendering and encoding overlap. A
// progress line on standard error shows the percent of the range, frames per
// second and the time left: in place on a terminal, plain lines otherwise.
#pragma once
#include "frame/capture_options.h"
#include "frame/capture_scale.h"
#include "platform/video_writer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct capture_worker;

struct capture {
    capture_options options;
    capture_layout layout;
    capture_yuv scale_work;         // the sharp scaling's rows, on the frame loop's thread
    video_writer* writer = nullptr;
    double fps = 60;
    double start = 0, end = 0;      // the demo times of the range, for the progress line
    int64_t clock_origin = 0;       // the virtual counter when the capture opened
    int64_t frames = 0;             // video frames handed on, repeats included
    uint64_t audio_frames = 0;      // sample frames handed on
    std::unique_ptr<capture_worker> worker;
    // Progress.
    bool terminal = false;
    std::chrono::steady_clock::time_point first_frame, last_line;
    int next_tenth = 1;             // plain lines: the next tenth of the range to report

    capture();
    ~capture();
};

// The H.264 ceiling for a frame size: CAPTURE_HD_BITRATE at 1920 x 1080, in
// proportion to the pixels, at least CAPTURE_MIN_BITRATE.
int64_t capture_max_bitrate(int width, int height);

// Opens the file and starts the worker; false with one line on standard
// error (a missing encoder, a container that cannot hold the streams, a file
// that cannot be written). `start` and `end` are the demo times of the range.
bool capture_open(capture& c, const capture_options& options, double fps, double start, double end);
// One shown 512 x 384 console image and its share of the sound, after any
// frames the clock has moved on by. False once the file can take no more
// (the worker's failure; capture_close says it).
bool capture_frame(capture& c, const uint32_t* console_image);
// Repeats the last frame for the whole frames the clock has moved on by since
// it (a pause), with the sound of that time: called right after the pause,
// before the next music starts, so the pause is silent as it is live.
void capture_catch_up(capture& c);
// True when the run should stop: the writer failed, or Ctrl-C was pressed.
bool capture_should_stop(const capture& c);
// True when Ctrl-C (or a termination signal) arrived during the capture.
bool capture_interrupted();
// Finishes the file (also after Ctrl-C, so what was written plays) and says
// how it went; false (with its line) when the file is not whole. A capture
// that got no frame at all leaves no file.
bool capture_close(capture& c);
