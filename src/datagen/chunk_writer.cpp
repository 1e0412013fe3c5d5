// Little-endian chunk writer.
#include "datagen/chunk_writer.h"

#include <cstring>

// Appends values to one growing byte buffer, low byte first. Open chunks form a stack of header
// offsets, so every begin needs its own end, and the innermost chunk closes first.
void chunk_u8(chunk_writer& w, uint8_t v) { w.bytes.push_back(v); }

void chunk_u16(chunk_writer& w, uint16_t v)
{
    w.bytes.push_back((uint8_t)(v & 255));
    w.bytes.push_back((uint8_t)(v >> 8));
}

void chunk_u32(chunk_writer& w, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        w.bytes.push_back((uint8_t)(v >> (8 * i)));
}

void chunk_float(chunk_writer& w, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    chunk_u32(w, bits);
}

void chunk_name(chunk_writer& w, const std::string& s)
{
    w.bytes.insert(w.bytes.end(), s.begin(), s.end());
    w.bytes.push_back(0);
}

void chunk_begin(chunk_writer& w, uint16_t id)
{
    w.open.push_back(w.bytes.size());
    chunk_u16(w, id);
    // Reserves the length field until the chunk's size is known.
    chunk_u32(w, 0);
}

void chunk_end(chunk_writer& w)
{
    size_t at = w.open.back();
    w.open.pop_back();
    uint32_t len = (uint32_t)(w.bytes.size() - at);
    // The length follows the two-byte id; an empty chunk stores 6.
    for (int i = 0; i < 4; ++i)
        w.bytes[at + 2 + i] = (uint8_t)(len >> (8 * i));
}
