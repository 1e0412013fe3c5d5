// The video clip: the first video stream of one file, decoded frame by frame
// into a gtex. One clip is open at a time (process-wide state).
// Use: clip_open once (it gives the frame image), clip_frame into that image for each
// frame shown, clip_close at the end.
#pragma once
#include "image/gtex.h"
#include "platform/avi.h"

#include <cstdint>

extern PAVISTREAM clip_stream; // null when the file could not be opened
extern PGETFRAME clip_decoder; // null when no frame decoder could be made
extern int32_t clip_width;     // frame rectangle: right - left
extern int32_t clip_height;    // bottom - top
extern int32_t clip_frame_total;
// Duration in milliseconds divided by the frame count (integer division);
// at least 1, so a caller dividing by it is safe even for a clip that failed.
extern int32_t clip_ms_per_frame;

// Opens the file's first video stream and its decoder and returns a black
// gtex of the frame size. Failures show a message box ("Failed to open avi
// stream", "Failed to open AVI frame", title "Error") and go on: the clip is
// then 0 x 0 with no frames.
gtex clip_open(const char* path);

// Decodes frame number `frame` into dst: source pixel k of the bottom-up
// 24-bit bitmap becomes dst pixel (count - 1 - k), 0x00RRGGBB. Since the
// bitmap starts with the bottom row, this puts the picture the right way up
// and mirrors it left to right (the demo shows it so). A clip that failed to
// open, a frame outside 0..clip_frame_total-1 or a frame that cannot be
// decoded leaves dst untouched and returns false.
bool clip_frame(gtex dst, int frame);

// The pixel step of clip_frame: a packed 24-bit bitmap (header, colour table
// of biClrUsed entries, rows without padding) into dst, reversed as above,
// at most dst's pixel count. False for a bitmap of another depth.
bool clip_copy_bitmap(gtex dst, const void* bitmap);
// The plain one-pixel-at-a-time form, the reference of the one above.
bool clip_copy_bitmap_scalar(gtex dst, const void* bitmap);

// Closes the decoder and the stream and shuts the library down. Safe to call
// again, or without an open clip.
void clip_close();
