#include "image/gtex.h"

#include "loaders/input_limits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int32_t row_offset_512[ROW_OFFSET_512_ROWS];
int32_t row_offset_256[ROW_OFFSET_256_ROWS];
gtex gtex_scratch = {nullptr, nullptr, 0, 0, 0, 0};

void gtex_init_tables()
{
    for (int y = 0; y < ROW_OFFSET_512_ROWS; ++y)
        row_offset_512[y] = y * 512;
    for (int y = 0; y < ROW_OFFSET_256_ROWS; ++y)
        row_offset_256[y] = y * 256;
    if (gtex_scratch.pixels == nullptr)
        gtex_scratch = gtex_create(GTEX_SCRATCH_WIDTH, GTEX_SCRATCH_HEIGHT, 0xFFFFFF);
}

gtex gtex_create(int width, int height, uint32_t colour)
{
    // Sizes from files are checked against their own limits before they get
    // here; anything else is the program's own mistake.
    const int64_t count = int64_t{width} * height;
    if (width < 0 || height < 0 || count > LIMIT_TEXTURE_PIXELS) {
        std::fprintf(stderr, "gtex_create: %d x %d pixels is outside the texture limit of %lld pixels\n",
                     width, height, static_cast<long long>(LIMIT_TEXTURE_PIXELS));
        std::abort();
    }
    gtex img;
    img.width = width;
    img.height = height;
    img.count = static_cast<int32_t>(count);
    img.size_bytes = img.count * 4;
    size_t n = img.count > 0 ? static_cast<size_t>(img.count) : 0;
    // One spare pixel keeps a zero-sized image a valid, distinct block.
    img.pixels = static_cast<uint32_t*>(std::malloc((n + 1) * sizeof(uint32_t)));
    if (img.pixels == nullptr)
        std::abort();
    img.alias = img.pixels;
    gtex_fill(img, colour);
    return img;
}

void gtex_release(gtex& img)
{
    std::free(img.pixels);
    img = gtex{nullptr, nullptr, 0, 0, 0, 0};
}

void gtex_fill(gtex dst, uint32_t colour)
{
    if (dst.count <= 0)
        return;
    // A colour of four equal bytes (black above all) is a byte fill, which the
    // C library does with the fastest stores the processor has.
    if (colour == (colour & 0xFFu) * 0x01010101u) {
        std::memset(dst.pixels, static_cast<int>(colour & 0xFFu), static_cast<size_t>(dst.count) * 4);
        return;
    }
    uint32_t* p = dst.pixels;
#if defined(__x86_64__)
    // The string store takes the same fast path as memset for a 32-bit pattern.
    size_t n = static_cast<size_t>(dst.count);
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(colour) : "memory");
#else
    for (int32_t i = 0; i < dst.count; ++i)
        p[i] = colour;
#endif
}

void gtex_copy(gtex dst, gtex src)
{
    if (src.count <= 0)
        return;
    std::memmove(dst.pixels, src.pixels, static_cast<size_t>(src.count) * 4);
}

void gtex_copy_keyed(gtex dst, gtex src)
{
    uint32_t* d = dst.pixels;
    const uint32_t* s = src.pixels;
    for (int32_t i = 0; i < src.count; ++i) {
        uint32_t v = s[i];
        d[i] = v != 0 ? v : d[i];
    }
}

void gtex_copy_alpha(gtex dst, gtex src)
{
    uint32_t* d = dst.alias;
    const uint32_t* s = src.alias;
    for (int32_t i = 0; i < dst.count; ++i)
        d[i] = (d[i] & 0x00FFFFFFu) | (s[i] & 0xFF000000u);
}

void gtex_copy_from(gtex dst, const uint32_t* src, int n)
{
    if (n <= 0)
        return;
    std::memmove(dst.pixels, src, static_cast<size_t>(n) * 4);
}

// Rows of the scratch copy written back bottom to top (memmove: the image may be
// gtex_scratch itself, whose middle row is then its own source).
static void flip_from(gtex img, const uint32_t* scratch)
{
    const int w = img.width;
    for (int y = 0; y < img.height; ++y)
        std::memmove(img.pixels + static_cast<size_t>(img.height - 1 - y) * w,
                     scratch + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
}

void gtex_flip_vertical(gtex img)
{
    if (img.count <= 0 || img.width <= 0)
        return;
    if (gtex_scratch.pixels == nullptr || img.count > gtex_scratch.count) {
        gtex_flip_vertical_private(img);
        return;
    }
    gtex_copy(gtex_scratch, img);
    flip_from(img, gtex_scratch.pixels);
}

void gtex_flip_vertical_private(gtex img)
{
    if (img.count <= 0 || img.width <= 0)
        return;
    std::vector<uint32_t> scratch(img.pixels, img.pixels + img.count);
    flip_from(img, scratch.data());
}

void gtex_present(gtex surface, gtex frame)
{
    // First and last rows of every shown frame are black (a frame too small
    // to have a row 287 keeps its pixels).
    const int32_t last = row_offset_512[FRAME_HEIGHT - 1];
    if (frame.width > 0 && frame.count >= last + frame.width)
    for (int32_t i = 0; i < frame.width; ++i) {
        frame.pixels[row_offset_512[0] + i] = 0;
        frame.pixels[row_offset_512[FRAME_HEIGHT - 1] + i] = 0;
    }
    // Never write past the 512 x 384 surface, whatever the frame's size.
    int32_t n = frame.count;
    const int32_t room = FRAME_WIDTH * SURFACE_HEIGHT - SURFACE_FRAME_OFFSET;
    if (n > room)
        n = room;
    // A frame drawn in the surface's own picture rows is there already.
    if (n > 0 && frame.pixels != surface.pixels + SURFACE_FRAME_OFFSET)
        std::memmove(surface.pixels + SURFACE_FRAME_OFFSET, frame.pixels, static_cast<size_t>(n) * 4);
}
