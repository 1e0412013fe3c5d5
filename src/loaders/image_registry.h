// Image loading by file name: the decoder is picked by the extension.
// gtex_load_file takes any supported picture; the size is then in loaded_width and
// loaded_height (image_result.h) and a failure's reason in image_failure_reason().
#pragma once
#include <cstdint>
#include <cstdio>

// A decoder takes an open binary stream, owns it (closes it before it
// returns) and gives a new pixel block or null.
using image_decoder = uint32_t* (*)(FILE* stream);

struct image_loader {
    const char* extension; // upper case, without the dot
    image_decoder decode;
};

// Searched in table order: JPG, TGA, PNG.
constexpr int IMAGE_LOADER_COUNT = 3;
extern const image_loader image_loaders[IMAGE_LOADER_COUNT];

// Opens the file and decodes it by the text after the last "." of the path.
// Returns the block (loaded_width x loaded_height pixels, release with free)
// or null: "Error loading file: REASON (PATH)" on standard error for a file
// that cannot be opened, nothing for an unknown or missing extension, the
// decoder's own line for bad contents.
uint32_t* gtex_load_file(const char* path);

// Runs the decoder whose extension matches (extension may be null) on the
// stream and returns its result; with no match closes the stream, returns null.
uint32_t* gtex_find_loader(FILE* stream, const char* extension);

// 1 when the texts are equal ignoring the case of ASCII letters, else 0
// (also 0 when either is null).
int ext_equal(const char* a, const char* b);
