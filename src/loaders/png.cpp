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

// Where the pixels go: a gtex (gtex_create) or a plain block (malloc) of the
// picture's size, made once the header is read and the size is checked.
struct png_target {
    bool as_image;
    gtex image;
    uint32_t* block;
};

// Reads the whole picture from f (which stays open) straight into the target:
// libpng's transformations leave every row as width pixels of B, G, R, A (or
// a filler 0 for three channels), which is the pixel format itself. False
// with the reason set on any failure, the target then released; a size other
// than want_w x want_h is refused before the pixels are read (0 x 0 accepts
// any size).
bool png_decode(FILE* f, int want_w, int want_h, bool store_size, png_target* out)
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
    uint32_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        if (out->as_image)
            gtex_release(out->image);
        else
            std::free(pixels);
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
    if (!image_within_limit(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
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
    png_set_bgr(png);                           // B, G, R in memory order
    png_set_filler(png, 0, PNG_FILLER_AFTER);   // a top byte 0 where there is no alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != size_t{width} * 4)
        png_error(png, "unexpected channel layout after the transformations");

    if (out->as_image) {
        out->image = gtex_create(static_cast<int>(width), static_cast<int>(height), 0);
        pixels = out->image.pixels;
    } else {
        pixels = static_cast<uint32_t*>(std::malloc(size_t{width} * height * 4 + 4));
    }
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr)
        png_error(png, "out of memory");
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = reinterpret_cast<png_bytep>(pixels + size_t{r} * width);
    png_read_image(png, rows);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    out->block = pixels;
    return true;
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
    png_target target{true, {}, nullptr};
    const bool ok = png_decode(f, width, height, false, &target);
    std::fclose(f);
    if (!ok)
        return false;
    image_clear_reason();
    image_debug("file loaded\n");
    *out = target.image;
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
    png_target target{false, {}, nullptr};
    const bool ok = png_decode(f, 0, 0, true, &target);
    std::fclose(f);
    if (!ok)
        return image_report();
    image_clear_reason();
    image_debug("file loaded\n");
    return target.block;
}
