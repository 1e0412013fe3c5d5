// JPG images through libjpeg: decoded to RGB and stored as 0x00RRGGBB pixels,
// row 0 the top row, like the other registry decoders.
// Reached through the image-loader registry (image_registry.h) for .jpg files.
#pragma once
#include <cstdint>
#include <cstdio>

// Registry decoder: a new block of loaded_width x loaded_height pixels
// (release with free), or null with one line on standard error for a file
// whose headers cannot be read, a corrupt or unsupported one, or one over a
// limit of loaders/input_limits.h (the library's errors return here instead of
// ending the process). Damage the library survives, as a file that ends early
// or lacks its end marker, decodes as the library leaves it (rows it did not
// get filled) with one warning line "SOURCE: warning: TEXT". Closes the
// stream. One JPG is decoded at a time: the decompression state is shared by
// all calls.
uint32_t* gtex_load_jpg(FILE* stream);
