// TGA decoder of the image-loader registry: true-colour (types 2 and 10) and
// colour-mapped (types 1 and 9) images, uncompressed or run-length encoded.
// Reached through the image-loader registry (image_registry.h) for .tga files.
#pragma once
#include <cstdint>
#include <cstdio>

// Reads a whole TGA file from an open binary stream positioned at its start
// and returns a new block of width x height pixels 0xAARRGGBB (release with
// free), rows in file order (the origin bits are not looked at). The size goes
// into loaded_width / loaded_height, set from the header before the type is
// examined. Returns null, with one line on standard error, for an unsupported
// type or depth, a bad size or one over the picture limit
// (loaders/input_limits.h), or a file that ends inside its header or colour
// map. Pixels past a premature end of the pixel data are 0. Closes the stream.
uint32_t* gtex_load_tga(FILE* stream);

// Layout of the 18-byte header, all little-endian.
constexpr int TGA_HEADER_SIZE = 18;
