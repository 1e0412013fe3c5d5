// Fixture writers for the image-loader suites: TGA files byte by byte, PNG
// files of any colour type through libpng, JPG files through libjpeg.
#pragma once
#include "support/files.h"
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;


// 18-byte TGA header.
struct tga_header_fields {
    int id_length = 0;
    int map_type = 0;
    int type = 2;
    int map_first = 0;
    int map_length = 0;
    int map_bits = 0;
    int width = 0;
    int height = 0;
    int depth = 32;
    int descriptor = 0;
};
bytes tga_header(const tga_header_fields& h);

// One 0xAARRGGBB pixel as the file stores it at 32, 24 or 16 bits (16: the
// top 5 bits of each channel, attribute bit 0).
void tga_put_pixel(bytes& out, uint32_t pixel, int depth);

// PNG through libpng. rows: height rows of packed samples exactly as libpng
// takes them for the colour type and bit depth (16-bit samples big-endian).
struct png_fixture {
    int width = 0;
    int height = 0;
    int colour_type = 2; // PNG_COLOR_TYPE_*
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<bytes> rows;
    std::vector<uint8_t> palette;   // R, G, B triples for colour type 3
    std::vector<uint8_t> trns;      // palette alphas (type 3)
    bool trns_key = false;          // a transparent key colour (types 0 and 2)
    uint16_t key_r = 0, key_g = 0, key_b = 0, key_grey = 0;
};
bool write_png(const std::string& path, const png_fixture& f);

// JPG through libjpeg from 0x00RRGGBB pixels (grey: luminance of the green byte).
struct jpg_options {
    int quality = 90;
    bool grey = false;
    bool progressive = false; // the library's standard progressive scan script
    bool full_chroma = false; // colour sampled at every pixel (4:4:4), else 4:2:0
};
bool write_jpg(const std::string& path, const uint32_t* pixels, int width, int height,
               const jpg_options& options);
bool write_jpg(const std::string& path, const uint32_t* pixels, int width, int height, int quality,
               bool grey = false);

// A JPG file's bytes with its frame header (baseline or progressive) stating
// another size: large pictures from a small file.
bytes jpg_with_frame_size(bytes file, int width, int height);

// A fresh empty directory for the running test's files, under the working
// directory and named after the test (tests run in parallel processes).
std::string fixture_dir();
