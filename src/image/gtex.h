// gtex: the image record every picture of the demo lives in.
// Six fields in this order; passed by value, so copies share their pixels.
// Pixels are 0xAARRGGBB little-endian (bytes B, G, R, top byte), rows top first, no gaps.
// The image module around it: gtex_init_tables once, gtex_create the images at start-up,
// then the operations (combine.h, blur.h, zoom_blit.h, distort.h, tunnel.h, plasma.h)
// work on them, and gtex_present puts the finished frame into a console surface.
#pragma once
#include <cstdint>

struct gtex {
    uint32_t* pixels;   // first pixel
    uint32_t* alias;    // same block as pixels; some operations read through it
    int32_t width;
    int32_t height;
    int32_t count;      // width * height
    int32_t size_bytes; // count * 4
};

// Row tables shared by every drawer that addresses a 512- or 256-wide buffer by row.
constexpr int ROW_OFFSET_512_ROWS = 384;
constexpr int ROW_OFFSET_256_ROWS = 256;
extern int32_t row_offset_512[ROW_OFFSET_512_ROWS];
extern int32_t row_offset_256[ROW_OFFSET_256_ROWS];

// Work area of gtex_flip_vertical: 1024 x 4068 pixels, filled with 0xFFFFFF.
constexpr int GTEX_SCRATCH_WIDTH = 1024;
constexpr int GTEX_SCRATCH_HEIGHT = 4068;
extern gtex gtex_scratch;

// The frame size of the show and its place in the 512 x 384 console surface.
constexpr int FRAME_WIDTH = 512;
constexpr int FRAME_HEIGHT = 288;
constexpr int SURFACE_HEIGHT = 384;
constexpr int SURFACE_FRAME_OFFSET = 48 * 512; // first pixel of row 48

// Fills the row tables and makes gtex_scratch; once, before any operation that addresses rows.
void gtex_init_tables();

// A new image filled with colour. Its size is at most LIMIT_TEXTURE_PIXELS
// (loaders/input_limits.h), which keeps count and size_bytes exact; a
// negative or larger size is a programming error (whatever reads a size from
// a file checks it first): one line on standard error, then abort.
gtex gtex_create(int width, int height, uint32_t colour);
// Frees the pixels of an image made by gtex_create and zeroes the record.
void gtex_release(gtex& img);

// Every pixel of dst becomes colour.
void gtex_fill(gtex dst, uint32_t colour);
// The source's count of pixels into the destination. Overlapping images are
// copied as by memmove: the destination ends up with the pixels the source held
// before the call. (A plain ascending copy differs only for a destination that
// starts inside the source, where it would repeat the source's first pixels.)
void gtex_copy(gtex dst, gtex src);
// Ascending, pixel by pixel: a source pixel of 0 keeps the destination's.
void gtex_copy_keyed(gtex dst, gtex src);
// The top bytes of src into dst (through alias), dst.count pixels; dst's colour bytes stay.
void gtex_copy_alpha(gtex dst, gtex src);
// n pixels from a raw pointer, as by memmove (as gtex_copy).
void gtex_copy_from(gtex dst, const uint32_t* src, int n);

// Upside down in place through gtex_scratch; images larger than the scratch
// go through gtex_flip_vertical_private, which uses scratch of their own size.
void gtex_flip_vertical(gtex img);
// gtex_flip_vertical through a scratch block of the image's own size.
void gtex_flip_vertical_private(gtex img);

// Clears rows 0 and 287 of the frame, then copies it to the surface at row 48
// (as by memmove, should the two share pixels; a frame that already lies
// there, drawn in the surface itself, is left as it is).
void gtex_present(gtex surface, gtex frame);
