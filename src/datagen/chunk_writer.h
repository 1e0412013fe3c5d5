// Builder of chunked 3D Studio files: nested chunks whose 32-bit lengths
// (6-byte header included) are patched in when a chunk is closed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct chunk_writer {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open; // header offsets of the chunks not yet closed
};

void chunk_begin(chunk_writer& w, uint16_t id);
void chunk_end(chunk_writer& w);
void chunk_u8(chunk_writer& w, uint8_t v);
void chunk_u16(chunk_writer& w, uint16_t v);
void chunk_u32(chunk_writer& w, uint32_t v);
void chunk_float(chunk_writer& w, float v);
// NUL-terminated string.
void chunk_name(chunk_writer& w, const std::string& s);
