// Pixel files written by the image and clip subcommands.
#pragma once
#include <cstdint>

// The pixels exactly as they are in memory: 4 bytes each (B, G, R, top byte),
// no header. False with one line on standard error when the file cannot be written.
bool write_raw_pixels(const char* path, const uint32_t* pixels, int width, int height);

// The pixels as an 8-bit RGBA PNG, the top byte as alpha.
bool write_rgba_png(const char* path, const uint32_t* pixels, int width, int height);

// Matches "--name VALUE" and "--name=VALUE" at argv[*i]; advances *i past the
// value. Sets *value to null when the value is missing.
bool take_option(int argc, char** argv, int* i, const char* name, const char** value);
