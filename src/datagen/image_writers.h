// Writers of the picture and texture files in the layouts the start-up loaders read.
// Pixels are 0xAARRGGBB, rows top first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// PNG, 8 bits per channel: colour type RGB (top byte dropped) or RGBA (top
// byte as alpha). No time or text chunks, fixed compression: the same pixels
// always give the same bytes. Returns false and prints one line on failure.
bool png_write(const std::string& path, const uint32_t* pixels, int width, int height, bool with_alpha);

// Uncompressed 32-bit true-colour TGA: 18-byte header (no image ID, no colour
// map), then width * height pixels as bytes B, G, R, A in the order given.
// `bottom_up` only sets the origin bit of the descriptor, telling other
// readers whether the first stored row is the bottom (true) or the top row.
std::vector<uint8_t> tga_raw32_bytes(const uint32_t* pixels, int width, int height, bool bottom_up);

// 8-bit colour-mapped TGA (type 1) with a 256-entry 24-bit grey map, so the
// index bytes start at 18 + 768 = 786 and every index is also its alpha level.
// Rows top first (origin bit set).
std::vector<uint8_t> tga_alpha8_bytes(const uint8_t* levels, int width, int height);

bool file_write(const std::string& path, const void* data, size_t size);
inline bool file_write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return file_write(path, bytes.data(), bytes.size());
}
inline bool file_write(const std::string& path, const std::string& text)
{
    return file_write(path, text.data(), text.size());
}
