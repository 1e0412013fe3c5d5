// Video files on FFmpeg behind the video-file calls the clip code was written
// against. Any clip FFmpeg can decode; its frames are handed out as packed
// bottom-up 24-bit device-independent bitmaps (header, an empty colour table,
// rows of width x 3 bytes without padding, the bottom row first).
//
// Random access by frame number, fast in the forward one-frame-at-a-time order:
// the decoder runs forward from where it stands and seeks (to the keyframe at
// or before the wanted frame) only to go back or to jump past a keyframe.
#pragma once
#include <cstddef>
#include <cstdint>

// Four characters as one little-endian code, the first in the low byte.
constexpr uint32_t avi_fourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t streamtypeVIDEO = avi_fourcc('v', 'i', 'd', 's');
constexpr unsigned OF_READ = 0;

// Results of the calls that report one (0 is success).
constexpr int32_t AVIERR_OK = 0;
constexpr int32_t AVIERR_BADHANDLE = -1;
constexpr int32_t AVIERR_BADPARAM = -2;
constexpr int32_t AVIERR_FILEOPEN = -3;
constexpr int32_t AVIERR_NODATA = -4;
constexpr int32_t AVIERR_NOCOMPRESSOR = -5;

struct avi_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct AVISTREAMINFOA {
    uint32_t fccType;    // streamtypeVIDEO
    uint32_t fccHandler; // the codec's four-character code as stored, 0 if none
    uint32_t dwScale;    // dwRate / dwScale frames per second
    uint32_t dwRate;
    uint32_t dwStart;    // first frame number, always 0
    uint32_t dwLength;   // frames
    avi_rect rcFrame;    // 0, 0, width, height
    char szName[64];     // the decoder's name
};

// Warning: this is the 40-byte header of a device-independent bitmap, a file
// layout; fields and widths must stay exactly so.
struct BITMAPINFOHEADER {
    uint32_t biSize;        // 40
    int32_t biWidth;
    int32_t biHeight;       // positive: bottom row first
    uint16_t biPlanes;      // 1
    uint16_t biBitCount;    // 24
    uint32_t biCompression; // 0: uncompressed
    uint32_t biSizeImage;   // width x height x 3
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;     // colour-table entries after the header: 0
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "bitmap header is a file layout");

struct avi_stream;
struct avi_getframe;
using PAVISTREAM = avi_stream*;
using PGETFRAME = avi_getframe*;

// Counted: every Init is matched by an Exit. While the library is up,
// FFmpeg's own log shows errors only (when nobody else chose a level).
void AVIFileInit();
// Matches one AVIFileInit.
void AVIFileExit();

// Opens video stream number index (0 for the first) of the file. type must be
// streamtypeVIDEO; mode OF_READ; handler is ignored. AVIERR_OK and *stream
// set, or an error with *stream null and the reason in avi_last_error(). A
// frame size over LIMIT_CLIP_FRAME_PIXELS (loaders/input_limits.h) is refused
// before anything is allocated for it.
int32_t AVIStreamOpenFromFileA(PAVISTREAM* stream, const char* path, uint32_t type, int32_t index,
                               unsigned mode, const void* handler);
// Fills info (size is the caller's sizeof(AVISTREAMINFOA)).
int32_t AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, int32_t size);
// Number of frames, 0 for a null stream.
int32_t AVIStreamLength(PAVISTREAM stream);
// Start of the frame number in milliseconds (truncated), 0 for a null stream.
int32_t AVIStreamSampleToTime(PAVISTREAM stream, int32_t sample);

// A frame decoder for the stream. wanted: null or a 24-bit uncompressed
// format of the stream's size; anything else is refused. Null on failure.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted);
// The packed bitmap of frame position, valid until the next call on this
// decoder; null for a position outside the clip or a frame that cannot be decoded.
// The bitmaps handed out are kept, up to AVI_KEPT_BYTES in all, so that a clip
// played again (a loop) is decoded once.
const void* AVIStreamGetFrame(PGETFRAME frames, int32_t position);

// How much a frame decoder keeps of the bitmaps it has handed out.
constexpr size_t AVI_KEPT_BYTES = size_t{32} << 20;
// Sets that budget for one decoder (0: keep none; for tests of the decoding itself).
void avi_keep_frames(PGETFRAME frames, size_t bytes);
// Frees the decoder; AVIERR_OK, AVIERR_BADHANDLE for null.
int32_t AVIStreamGetFrameClose(PGETFRAME frames);
// Drops the caller's reference; the file closes when its decoder is closed too.
int32_t AVIStreamRelease(PAVISTREAM stream);

// Seeks the decoder has made so far (the forward order makes none).
int32_t avi_seek_count(PGETFRAME frames);

// Reason of the last failure ("cannot open: No such file or directory", ...).
const char* avi_last_error();
