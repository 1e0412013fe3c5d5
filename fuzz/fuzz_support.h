// What the fuzz targets share: a scratch file for the readers that only take a
// path, and the image decoders' common driver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes the bytes to this process's scratch file ending in `suffix` (".avi",
// ".mp3", ...) and returns its path; the same path for every call with the same
// suffix. The file lives in the temporary folder and is removed at exit.
const char* fuzz_scratch_file(const uint8_t* data, size_t size, const char* suffix);

// Runs an image-registry decoder on the bytes as an in-memory stream and frees
// what it returns; the loaders' progress lines are silenced.
void fuzz_decode_image(uint32_t* (*decode)(FILE* stream), const uint8_t* data, size_t size);

// Runs a fixed-layout reader (raw pixels, alpha mask) into a prepared image:
// the first two bytes give its size (1..64 each way), the rest is the file.
struct gtex;
void fuzz_read_fixed_layout(bool (*read)(gtex img, const char* path), const uint8_t* data, size_t size);
