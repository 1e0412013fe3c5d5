#include "loaders/png.h"

#include "loaders/image_result.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int SIGNATURE_BYTES = 4;

// libpng's errors land in this handler, which keeps the message as the
// reason and long-jumps back to the decoder; warnings are not shown.
[[noreturn]] void png_error_handler(png_structp png, png_const_charp message)
{
    image_set_reason("bad PNG data: %s", message);
    png_longjmp(png, 1);
}

void png_warning_handler(png_structp, png_const_charp) {}

// The decoded rows: height x rowbytes bytes of 8-bit RGB or RGBA.
struct png_rows {
    uint8_t* data;
    int width;
    int height;
    int channels;
    size_t rowbytes;
};

// Reads the whole picture from f (which stays open). False with the reason
// set on any failure; a size other than want_w x want_h is refused before
// the pixels are read (0 x 0 accepts any size).
bool png_decode(FILE* f, int want_w, int want_h, bool store_size, png_rows* out)
{
    uint8_t sig[SIGNATURE_BYTES];
    if (std::fread(sig, 1, SIGNATURE_BYTES, f) != SIGNATURE_BYTES ||
        png_sig_cmp(sig, 0, SIGNATURE_BYTES) != 0) {
        image_set_reason("not a PNG file (bad signature)");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                             png_error_handler, png_warning_handler);
    if (png == nullptr) {
        image_set_reason("cannot create the PNG read structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        image_set_reason("cannot create the PNG info structure");
        return false;
    }
    // Changed after setjmp and read after a long jump: volatile.
    uint8_t* volatile data = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(data);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, SIGNATURE_BYTES);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    if (store_size) {
        loaded_width = static_cast<int>(width);
        loaded_height = static_cast<int>(height);
    }
    if (int64_t{width} * height > IMAGE_MAX_PIXELS)
        png_error(png, "image too large");
    if (want_w > 0 && (width != static_cast<png_uint_32>(want_w) || height != static_cast<png_uint_32>(want_h))) {
        png_destroy_read_struct(&png, &info, nullptr);
        image_set_reason("picture is %u x %u pixels, expected %d x %d", width, height, want_w, want_h);
        return false;
    }

    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png); // palette to RGB
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand(png); // grey to 8 bits
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png); // transparency to an alpha channel
    if (bit_depth == 16)
        png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowbytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info) & 0xFF;
    if (channels < 3 || channels > 4 || png_get_bit_depth(png, info) != 8 ||
        rowbytes < size_t{width} * channels)
        png_error(png, "unexpected channel layout after the transformations");

    data = static_cast<uint8_t*>(std::malloc(rowbytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (data == nullptr || rows == nullptr)
        png_error(png, "out of memory");
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = data + r * rowbytes;
    png_read_image(png, rows);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    *out = png_rows{data, static_cast<int>(width), static_cast<int>(height), channels, rowbytes};
    return true;
}

template <int Channels>
void rows_to_pixels(const png_rows& in, uint32_t* dst)
{
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* s = in.data + static_cast<size_t>(y) * in.rowbytes;
        uint32_t* d = dst + static_cast<size_t>(y) * in.width;
        for (int x = 0; x < in.width; ++x, s += Channels) {
            uint32_t v = uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
            if constexpr (Channels == 4)
                v |= uint32_t{s[3]} << 24;
            d[x] = v;
        }
    }
}

void to_pixels(const png_rows& in, uint32_t* dst)
{
    if (in.channels == 4)
        rows_to_pixels<4>(in, dst);
    else
        rows_to_pixels<3>(in, dst);
}

} // namespace

bool gtex_try_load_png(const char* path, gtex* out, int width, int height)
{
    image_debug("gtex_load_png()\n");
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        image_set_reason("cannot open: %s", std::strerror(errno));
        return false;
    }
    png_rows rows;
    const bool ok = png_decode(f, width, height, false, &rows);
    std::fclose(f);
    if (!ok)
        return false;
    gtex img = gtex_create(rows.width, rows.height, 0);
    to_pixels(rows, img.pixels);
    std::free(rows.data);
    image_clear_reason();
    image_debug("file loaded\n");
    *out = img;
    return true;
}

gtex gtex_load_png(const char* path)
{
    gtex img;
    if (!gtex_try_load_png(path, &img, 0, 0))
        image_exit(path, 1);
    return img;
}

gtex gtex_load_png_sized(const char* path, int width, int height)
{
    gtex img;
    if (!gtex_try_load_png(path, &img, width, height))
        image_exit(path, 1);
    return img;
}

uint32_t* gtex_load_png_stream(FILE* f)
{
    image_debug("gtex_load_png()\n");
    png_rows rows;
    const bool ok = png_decode(f, 0, 0, true, &rows);
    std::fclose(f);
    if (!ok)
        return image_report();
    uint32_t* block = static_cast<uint32_t*>(
        std::malloc(static_cast<size_t>(rows.width) * rows.height * 4 + 4));
    if (block == nullptr) {
        std::free(rows.data);
        image_set_reason("out of memory for %d x %d pixels", rows.width, rows.height);
        return image_report();
    }
    to_pixels(rows, block);
    std::free(rows.data);
    image_clear_reason();
    image_debug("file loaded\n");
    return block;
}
