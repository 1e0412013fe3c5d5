/*
 * Writes 32-bit pixels to disk, either as raw memory or as a PNG, and parses the options that name
 * such files. Both writers expect width * height pixels without row padding, and they report a
 * failure themselves, so callers only turn false into an exit code. The option parser shares the
 * caller's loop index.
 */
#include "image_output.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool write_raw_pixels(const char* path, const uint32_t* pixels, int width, int height)
{
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "demotool: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const size_t n = static_cast<size_t>(width) * height;
    // Memory order of a 0xAARRGGBB pixel on this little-endian machine is B, G, R, A.
    bool ok = n == 0 || std::fwrite(pixels, 4, n, f) == n;
    // fclose stands first so that it runs even after a short write; it also flushes the buffer, so
    // a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "demotool: cannot write %s: %s\n", path, std::strerror(errno));
    return ok;
}

bool write_rgba_png(const char* path, const uint32_t* pixels, int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // For example 0x80FF4020 is stored as FF, 40, 20, 80.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint32_t p = pixels[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "demotool: cannot write %s: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

// The character after the name decides: "--raw=x" gives "x", "--raw" takes the next argument
// whatever it looks like, and "--rawx" does not match. "--raw=" gives an empty string, not null.
bool take_option(int argc, char** argv, int* i, const char* name, const char** value)
{
    const char* arg = argv[*i];
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0)
        return false;
    if (arg[n] == '=') {
        *value = arg + n + 1;
        return true;
    }
    if (arg[n] != '\0')
        return false;
    *value = *i + 1 < argc ? argv[++*i] : nullptr;
    return true;
}
