// PNG pictures through libpng: palette, grey, grey with alpha, RGB and RGBA
// at any bit depth become 0xAARRGGBB pixels (three channels give a top byte
// of 0, four keep their alpha there). Row 0 is the file's top row. libpng
// writes the rows straight into the picture's pixels; a picture over the
// picture limit (loaders/input_limits.h) fails before anything is allocated.
#pragma once
#include "image/gtex.h"

#include <cstdint>
#include <cstdio>

// Start-up loader: a new gtex of the picture's size. Any failure ends the
// process with status 1 and one line "PATH: REASON" on standard error.
gtex gtex_load_png(const char* path);

// The same for a picture that must be width x height (the 512 x 288 layers
// walk all of their pixels): a picture of another size ends the process with
// its size and the expected one named instead of being read past its end.
gtex gtex_load_png_sized(const char* path, int width, int height);

// Without ending the process: false with the reason in image_failure_reason()
// and *out untouched. width and height 0 accept any size.
bool gtex_try_load_png(const char* path, gtex* out, int width, int height);

// Registry decoder: a new block of loaded_width x loaded_height pixels
// (release with free), or null with one line on standard error. The size is
// stored as soon as the header has been read. Closes the stream.
uint32_t* gtex_load_png_stream(FILE* stream);
