// PNG through libpng, TGA by hand.
#include "datagen/image_writers.h"

#include <png.h>

#include <cstdio>
#include <csetjmp>

// Turns pixel arrays into image files: one function encodes a PNG straight to disk, two lay out a
// complete TGA in memory, and a plain writer puts such a byte block on disk. The functions that
// touch the disk report failure by printing a line with the path and returning false, and a failed
// write can leave a partial file behind. The TGA builders do no file work and have no error
// result, so width * height must match the array passed in.
bool file_write(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open for writing\n", path.c_str());
        return false;
    }
    // A size of 0 counts as success, since fwrite then returns 0, and leaves an empty file.
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose flushes what stdio still buffers, so a full disk may show up only here. It stands
    // left of && so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "%s: write failed\n", path.c_str());
    return ok;
}

bool png_write(const std::string& path, const uint32_t* pixels, int width, int height, bool with_alpha)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open for writing\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int channels = with_alpha ? 4 : 3;
    // Allocated before setjmp, so a jump out of libpng does not skip the vector's destructor.
    std::vector<uint8_t> row((size_t)width * channels);
    // An error in a later libpng call jumps back here with a nonzero result, so this branch cleans
    // up after both failed creation and failed encoding.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "%s: PNG encoding failed\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + (size_t)y * width;
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];
            uint8_t* d = &row[(size_t)x * channels];
            // Shifting the value keeps this independent of the machine's byte order: 0x80FF4020
            // gives FF, 40, 20 and, with alpha, 80.
            d[0] = (uint8_t)(p >> 16);
            d[1] = (uint8_t)(p >> 8);
            d[2] = (uint8_t)p;
            if (with_alpha)
                d[3] = (uint8_t)(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

namespace {

// Stores the low byte first, as TGA headers need: 288 (0x0120) becomes 0x20, 0x01. Bits above the
// low 16 are dropped.
void put16(std::vector<uint8_t>& b, size_t at, int v)
{
    b[at] = (uint8_t)(v & 255);
    b[at + 1] = (uint8_t)((v >> 8) & 255);
}

} // namespace

std::vector<uint8_t> tga_raw32_bytes(const uint32_t* pixels, int width, int height, bool bottom_up)
{
    size_t count = (size_t)width * height;
    // The zero fill also sets the header fields not written below, among them the image ID length
    // and colour map type.
    std::vector<uint8_t> b(18 + count * 4, 0);
    b[2] = 2; // uncompressed true colour
    put16(b, 12, width);
    put16(b, 14, height);
    b[16] = 32;
    b[17] = (uint8_t)(8 | (bottom_up ? 0 : 0x20)); // 8 alpha bits; bit 5 = top-left origin
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        b[18 + i * 4 + 0] = (uint8_t)p;
        b[18 + i * 4 + 1] = (uint8_t)(p >> 8);
        b[18 + i * 4 + 2] = (uint8_t)(p >> 16);
        b[18 + i * 4 + 3] = (uint8_t)(p >> 24);
    }
    return b;
}

std::vector<uint8_t> tga_alpha8_bytes(const uint8_t* levels, int width, int height)
{
    size_t count = (size_t)width * height;
    std::vector<uint8_t> b(786 + count, 0);
    b[1] = 1;   // has a colour map
    b[2] = 1;   // uncompressed colour-mapped
    put16(b, 3, 0);   // first map entry
    put16(b, 5, 256); // map length
    b[7] = 24;        // bits per map entry
    put16(b, 12, width);
    put16(b, 14, height);
    b[16] = 8;
    b[17] = 0x20; // top-left origin: the first stored row is the top row
    for (int i = 0; i < 256; ++i) {
        b[18 + i * 3 + 0] = (uint8_t)i;
        b[18 + i * 3 + 1] = (uint8_t)i;
        b[18 + i * 3 + 2] = (uint8_t)i;
    }
    for (size_t i = 0; i < count; ++i)
        b[786 + i] = levels[i];
    return b;
}
