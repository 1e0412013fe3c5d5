// Video file writer for --capture, on FFmpeg: frames of 0x00RRGGBB pixels and
// interleaved stereo s16 audio into one file, the container chosen by the
// file's extension (.mkv, .avi, .mov, ...). Video is H.264 (libx264) when the
// container takes it and the encoder is there, else MPEG-4 part 2; audio is
// 16-bit PCM, so its length is exactly the samples handed in.
//
// Every failure gives false and one line naming the file and the reason.
#pragma once
#include <cstdint>
#include <string>

struct video_writer;

// Opens `path` for width x height frames at `fps` frames per second and audio
// at `audio_rate` Hz; null on failure (`error` says why).
video_writer* video_writer_open(const char* path, int width, int height, double fps, int audio_rate,
                                std::string& error);
// Appends one frame: width * height pixels, rows one behind the other.
bool video_writer_frame(video_writer* w, const uint32_t* pixels, std::string& error);
// Appends `frames` stereo sample frames (2 * frames values).
bool video_writer_audio(video_writer* w, const int16_t* samples, uint32_t frames, std::string& error);
// Drains the encoders, finishes the file and frees the writer (also on failure).
bool video_writer_close(video_writer* w, std::string& error);
// The video encoder the writer picks for `path`'s container ("libx264", "mpeg4"), or "".
const char* video_writer_codec(video_writer* w);
