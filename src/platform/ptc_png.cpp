/*
 * Writes a buffer of 32-bit pixels to disk as an 8-bit RGB PNG through libpng. The pixels are
 * first repacked into a byte buffer, then a table of row pointers into that buffer goes to libpng
 * in one call. Failures end in raise, after the libpng structures and the file opened so far have
 * been released.
 */
#include "platform/ptc.h"
#include "platform/ptc_backend.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ptc {

void write_png(const char* path, const uint32_t* pixels, int width, int height)
{
    // Repack 0x00RRGGBB words into R, G, B bytes: the PNG byte order.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    const size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = pixels[i];
        // For p = 0x00112233 the casts keep the low eight bits of each shift, giving 0x11, 0x22
        // and 0x33; the top byte is dropped.
        rgb[i * 3 + 0] = static_cast<uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(p);
    }

    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        raise(error_kind::failure, std::string(path) + ": " + std::strerror(errno));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        raise(error_kind::failure, std::string(path) + ": out of memory");
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = rgb.data() + static_cast<size_t>(y) * width * 3;

    // libpng reports its errors by a long jump back here; nothing with a
    // destructor is created between setjmp and the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        raise(error_kind::failure, std::string(path) + ": cannot write the PNG");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk may show up as late as this, when the last buffered bytes are flushed, so a
    // failed close counts as a failed write.
    if (std::fclose(file) != 0)
        raise(error_kind::failure, std::string(path) + ": " + std::strerror(errno));
}

} // namespace ptc
