/*
 * Decodes a TGA stream into a new block of 32-bit pixels, kept in the order the file stores them.
 * The header is checked first, then the rest of the file is read into memory and the stream
 * closed, so the decoding works on a bounded byte range and not on the stream. A colour map, if
 * the image uses one, is turned into a table of finished pixels. The pixel layout and the
 * run-length flag then pick one instance of a templated decoder. Refusals go through the shared
 * image-result helpers, and the size is left in loaded_width and loaded_height.
 */
#include "loaders/tga.h"

#include "loaders/image_result.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// How one stored pixel becomes 0xAARRGGBB.
enum tga_kind {
    TGA_BGRA32,  // B, G, R, A
    TGA_BGR24,   // B, G, R; top byte 0
    TGA_BGR16,   // little-endian A RRRRR GGGGG BBBBB; top byte 0
    TGA_INDEX8,  // one byte into the colour table
    TGA_INDEX16, // two bytes into the colour table
};

template <int Kind>
constexpr int kind_bytes()
{
    if constexpr (Kind == TGA_BGRA32) return 4;
    else if constexpr (Kind == TGA_BGR24) return 3;
    else if constexpr (Kind == TGA_INDEX8) return 1;
    else return 2;
}

// 5 bits widened to 8 by repeating the top bits, so 0 -> 0 and 31 -> 255.
inline uint32_t expand5(uint32_t v) { return (v << 3) | (v >> 2); }

// Bit 15 is dropped. For example 0x7C00 has red 31 and the others 0, which gives 0x00FF0000.
inline uint32_t bgr16(uint32_t v)
{
    return expand5((v >> 10) & 31) << 16 | expand5((v >> 5) & 31) << 8 | expand5(v & 31);
}

// Builds the value with shifts, so it does not depend on the host's byte order: the three bytes 1,
// 2, 3 give 0x00030201. The index kinds do no range check, so table must have an entry for every
// value the index can take.
template <int Kind>
inline uint32_t tga_pixel(const uint8_t* p, const uint32_t* table)
{
    if constexpr (Kind == TGA_BGRA32)
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    else if constexpr (Kind == TGA_BGR24)
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    else if constexpr (Kind == TGA_BGR16)
        return bgr16(uint32_t{p[0]} | uint32_t{p[1]} << 8);
    else if constexpr (Kind == TGA_INDEX8)
        return table[p[0]];
    else
        return table[uint32_t{p[0]} | uint32_t{p[1]} << 8];
}

// Fills dst[0..count) from src[0..end). Uncompressed data fills what the file
// holds; a run-length packet is cut at the last pixel of the image, and a
// packet cut by the end of the file stores what it holds. Returns the pixels
// written; the rest of dst is left as it is.
template <int Kind, bool Rle>
int64_t tga_decode(const uint8_t* src, const uint8_t* end, uint32_t* dst, int64_t count,
                   const uint32_t* table)
{
    constexpr int bytes = kind_bytes<Kind>();
    if constexpr (!Rle) {
        // The division drops a partial last pixel: 10 bytes of 24-bit data give 3 pixels.
        int64_t n = (end - src) / bytes;
        if (n > count)
            n = count;
        for (int64_t i = 0; i < n; ++i, src += bytes)
            dst[i] = tga_pixel<Kind>(src, table);
        return n;
    } else {
        int64_t i = 0;
        while (i < count && src < end) {
            const uint8_t h = *src++;
            // The low seven bits hold the pixel count less one, the top bit marks a run: 0x83
            // repeats one pixel 4 times, 0x03 is followed by 4 separate pixels.
            int64_t n = (h & 0x7F) + 1;
            if (n > count - i)
                n = count - i;
            if (h & 0x80) {
                if (end - src < bytes)
                    break;
                const uint32_t v = tga_pixel<Kind>(src, table);
                src += bytes;
                for (int64_t k = 0; k < n; ++k)
                    dst[i + k] = v;
                i += n;
            } else {
                const int64_t stated = (h & 0x7F) + 1;
                const int64_t held = (end - src) / bytes;
                // With 24-bit pixels, a packet that states 4 but has 7 bytes left holds 2: both
                // are stored and decoding ends. The source advances by avail, not by n, because n
                // may have been cut to the room left in the image.
                const int64_t avail = stated < held ? stated : held;
                if (n > avail)
                    n = avail;
                for (int64_t k = 0; k < n; ++k)
                    dst[i + k] = tga_pixel<Kind>(src + k * bytes, table);
                i += n;
                src += avail * bytes; // excess past the image is skipped with its packet
                if (avail < stated)
                    break;
            }
        }
        return i;
    }
}

// Turns the run-time kind into a template argument once per image, so the pixel loops carry no
// test of it. TGA_INDEX16 is the default case.
template <bool Rle>
int64_t tga_decode_kind(int kind, const uint8_t* src, const uint8_t* end, uint32_t* dst,
                        int64_t count, const uint32_t* table)
{
    switch (kind) {
    case TGA_BGRA32: return tga_decode<TGA_BGRA32, Rle>(src, end, dst, count, table);
    case TGA_BGR24: return tga_decode<TGA_BGR24, Rle>(src, end, dst, count, table);
    case TGA_BGR16: return tga_decode<TGA_BGR16, Rle>(src, end, dst, count, table);
    case TGA_INDEX8: return tga_decode<TGA_INDEX8, Rle>(src, end, dst, count, table);
    default: return tga_decode<TGA_INDEX16, Rle>(src, end, dst, count, table);
    }
}

inline int u16(const uint8_t* p) { return p[0] | p[1] << 8; }
inline int s16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(u16(p))); }

// Reads up to limit bytes of what is left in the stream.
std::vector<uint8_t> read_rest(FILE* f, size_t limit)
{
    // The buffer grows by at most 1 MiB before each read, so memory follows the bytes the file
    // really has and not the size its header claims. A short read ends the loop, and the last
    // resize trims the unused tail.
    std::vector<uint8_t> data;
    size_t got = 0;
    while (got < limit) {
        size_t chunk = limit - got < (size_t{1} << 20) ? limit - got : (size_t{1} << 20);
        data.resize(got + chunk);
        size_t n = std::fread(data.data() + got, 1, chunk, f);
        got += n;
        if (n < chunk)
            break;
    }
    data.resize(got);
    return data;
}

// Closes the stream, so it must not be used once the stream is already closed; later failures call
// image_fail directly. The text is formatted here because the arguments arrive as a va_list, and
// is cut at 199 characters.
__attribute__((format(printf, 2, 3))) uint32_t* tga_fail(FILE* f, const char* format, ...)
{
    std::fclose(f);
    va_list args;
    va_start(args, format);
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return image_fail("%s", text);
}

} // namespace

// Takes over the stream and closes it on every path. The caller owns the returned block, which
// comes from calloc.
uint32_t* gtex_load_tga(FILE* f)
{
    image_debug("debug: gtex_load_tga()\n");
    uint8_t h[TGA_HEADER_SIZE];
    if (std::fread(h, 1, sizeof h, f) != sizeof h)
        return tga_fail(f, "file ends inside the %d-byte TGA header", TGA_HEADER_SIZE);
    // The ID length is a single byte, so 255 bytes hold the longest one.
    uint8_t id[255];
    if (std::fread(id, 1, h[0], f) != h[0])
        return tga_fail(f, "file ends inside the %d-byte image ID", h[0]);

    const int map_type = h[1];
    const int type = h[2];
    const int map_first = u16(h + 3);
    const int map_length = u16(h + 5);
    const int map_bits = h[7];
    const int depth = h[16];
    // Read as signed, so a stored width of 40000 becomes -25536 and is refused below as a bad
    // size.
    loaded_width = s16(h + 12);
    loaded_height = s16(h + 14);

    // Types 1 and 2 are uncompressed, 9 and 10 their run-length forms, which is why type >= 9 is
    // the run-length test further down.
    const bool mapped = type == 1 || type == 9;
    if (!mapped && type != 2 && type != 10)
        return tga_fail(f, "unsupported TGA image type %d", type);
    if (loaded_width <= 0 || loaded_height <= 0)
        return tga_fail(f, "bad image size %d x %d", loaded_width, loaded_height);
    const int64_t count = int64_t{loaded_width} * loaded_height;
    if (!image_within_limit(loaded_width, loaded_height)) {
        std::fclose(f);
        return image_report();
    }

    int kind;
    if (mapped) {
        if (map_type != 1)
            return tga_fail(f, "colour-mapped image type %d without a colour map", type);
        if (depth != 8 && depth != 16)
            return tga_fail(f, "unsupported colour-index depth %d", depth);
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
            return tga_fail(f, "unsupported colour-map entry size %d", map_bits);
        kind = depth == 8 ? TGA_INDEX8 : TGA_INDEX16;
    } else if (depth == 32) {
        kind = TGA_BGRA32;
    } else if (depth == 24) {
        kind = TGA_BGR24;
    } else if (depth == 16 || depth == 15) {
        kind = TGA_BGR16;
    } else {
        return tga_fail(f, "unsupported pixel depth %d", depth);
    }

    // A colour map is decoded for colour-mapped images and skipped otherwise.
    const size_t map_bytes = map_type == 1 ? size_t(map_length) * ((map_bits + 7) / 8) : 0;
    // Rounds up to whole bytes, so a depth of 15 takes 2.
    const size_t pixel_bytes = static_cast<size_t>((depth + 7) / 8);
    // Worst case a run-length file spends one packet byte per pixel.
    const size_t limit = map_bytes + static_cast<size_t>(count) * (pixel_bytes + (type >= 9 ? 1 : 0));
    std::vector<uint8_t> data = read_rest(f, limit);
    std::fclose(f);
    if (data.size() < map_bytes)
        return image_fail("file ends inside the colour map of %d entries", map_length);

    // Every possible index has an entry; indices outside the map give 0.
    std::vector<uint32_t> table;
    if (mapped) {
        table.assign(depth == 8 ? 256 : 65536, 0);
        const uint8_t* m = data.data();
        const int entry = (map_bits + 7) / 8;
        for (int i = 0; i < map_length; ++i, m += entry) {
            // For 8-bit indices, a map of 10 entries starting at 250 fills 250 to 255 and then
            // stops at the table's end.
            const int index = map_first + i;
            if (index >= static_cast<int>(table.size()))
                break;
            table[static_cast<size_t>(index)] = entry == 4 ? tga_pixel<TGA_BGRA32>(m, nullptr)
                                              : entry == 3 ? tga_pixel<TGA_BGR24>(m, nullptr)
                                                           : tga_pixel<TGA_BGR16>(m, nullptr);
        }
    }

    // Zeroed because the decoder's count is not used: pixels that a short file does not reach stay
    // 0.
    uint32_t* block = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(count), 4));
    if (block == nullptr)
        return image_fail("out of memory for %d x %d pixels", loaded_width, loaded_height);
    if (type == 2)
        image_debug(" - Uncompressed RGB image\n");
    else if (type == 10)
        image_debug(" - Compressed RGB image\n");
    // Skips the colour map even when the image does not use it, since its bytes still come before
    // the pixels.
    const uint8_t* src = data.data() + map_bytes;
    const uint8_t* end = data.data() + data.size();
    if (type >= 9)
        tga_decode_kind<true>(kind, src, end, block, count, table.data());
    else
        tga_decode_kind<false>(kind, src, end, block, count, table.data());
    image_clear_reason();
    image_debug("file loaded\n");
    return block;
}
