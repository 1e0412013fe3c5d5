// Video file writer for --capture, on FFmpeg: frames and interleaved stereo
// s16 audio into one file, the container chosen by the file's extension.
//
// Video is H.264 (libx264) in 4:2:0, tagged BT.709 limited range, for every
// container that takes it (.mp4, .mkv, .mov, .avi); MPEG-4 part 2 only where
// the container takes no H.264. Audio is AAC (libfdk_aac when present, else
// FFmpeg's own encoder) or 16-bit PCM: .mp4 takes AAC only, .avi PCM only,
// .mkv and .mov either (AAC unless PCM is asked for). .mp4 and .mov are
// written with the index in front (+faststart), so they play while loading.
//
// Every failure gives false and one line naming the file and the reason; a
// missing encoder or a container that cannot hold the streams fails in
// video_writer_open, before any frame is made.
#pragma once
#include <cstdint>
#include <string>

struct video_writer;

enum class video_audio { automatic, aac, pcm };

struct video_writer_settings {
    int width = 0, height = 0; // the file's frame size (even)
    double fps = 60;
    int audio_rate = 44100;
    video_audio audio = video_audio::automatic;
    int crf = 18;                    // H.264 constant rate factor, 0..51
    std::string preset = "veryfast"; // libx264 preset
    int64_t max_bitrate = 0;         // H.264 ceiling in bits per second (0: none)
    // Frames handed in as 0x00RRGGBB pixels (video_writer_frame): their size and
    // the rectangle of the file's frame they are scaled into (the rest is
    // black). 0 = the frame size and the whole frame. `smooth` scales with a
    // bicubic filter; otherwise the size must match the rectangle.
    int source_width = 0, source_height = 0;
    int place_x = 0, place_y = 0, place_width = 0, place_height = 0;
    bool smooth = false;
    // The encoders to use; empty picks as above (a name that is not there fails).
    std::string video_encoder, audio_encoder;
};

// Opens `path`; null on failure (`error` says why).
video_writer* video_writer_open(const char* path, const video_writer_settings& settings, std::string& error);
// Appends one frame of source_width * source_height pixels, rows one behind the other.
bool video_writer_frame(video_writer* w, const uint32_t* pixels, std::string& error);
// Appends the last frame again (the picture holds).
bool video_writer_repeat(video_writer* w, std::string& error);

// A frame of the file's size (4:2:0) that the caller fills and the writer
// encodes without a copy: black when made. Fill it only through the planes
// video_picture_planes gives, after the writer took it last; it may be handed
// in again unchanged (the picture holds). Made and filled on any thread.
struct video_picture;
video_picture* video_picture_new(const video_writer* w);
// The planes to fill: false when out of memory. Copied first only when the
// encoder still holds the frame.
bool video_picture_planes(video_picture* p, uint8_t* planes[3], int strides[3]);
void video_picture_free(video_picture* p);
// Appends the picture as the next frame.
bool video_writer_frame_picture(video_writer* w, video_picture* p, std::string& error);
// Appends `frames` stereo sample frames (2 * frames values).
bool video_writer_audio(video_writer* w, const int16_t* samples, uint32_t frames, std::string& error);
// Drains the encoders, finishes the file and frees the writer (also on failure).
bool video_writer_close(video_writer* w, std::string& error);
// The encoders the writer uses ("libx264", "mpeg4"; "aac", "pcm_s16le").
const char* video_writer_codec(const video_writer* w);
const char* video_writer_audio_codec(const video_writer* w);
