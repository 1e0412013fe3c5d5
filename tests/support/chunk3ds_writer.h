// A small writer of 3DS chunk files for test fixtures: begin/end a chunk (the
// length is patched in at end), little-endian u8/u16/u32/float and C strings.
// Every chunk start is remembered so that tests can damage a chosen chunk.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class chunk3ds_writer {
public:
    struct chunk_start {
        uint16_t id;
        size_t offset;
    };

    std::vector<uint8_t> data;
    std::vector<chunk_start> starts; // every chunk begun, in file order

    size_t begin(uint16_t id)
    {
        size_t at = data.size();
        open_.push_back(at);
        starts.push_back({id, at});
        u16(id);
        u32(0); // patched by end()
        return at;
    }

    void end()
    {
        size_t at = open_.back();
        open_.pop_back();
        patch_u32(at + 2, static_cast<uint32_t>(data.size() - at));
    }

    void u8(uint8_t v) { data.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void cstring(const char* s)
    {
        for (; *s; ++s)
            u8(static_cast<uint8_t>(*s));
        u8(0);
    }
    void floats(std::initializer_list<float> v)
    {
        for (float f : v)
            f32(f);
    }

    // Offset of the nth chunk (0-based) with this id; npos when there are fewer.
    size_t find(uint16_t id, int nth = 0) const
    {
        for (const chunk_start& s : starts)
            if (s.id == id && nth-- == 0)
                return s.offset;
        return npos;
    }

    void patch_u16(size_t at, uint16_t v)
    {
        data[at] = static_cast<uint8_t>(v);
        data[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void patch_u32(size_t at, uint32_t v)
    {
        patch_u16(at, static_cast<uint16_t>(v));
        patch_u16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    uint32_t length_at(size_t at) const
    {
        return static_cast<uint32_t>(data[at + 2]) | (static_cast<uint32_t>(data[at + 3]) << 8) |
               (static_cast<uint32_t>(data[at + 4]) << 16) | (static_cast<uint32_t>(data[at + 5]) << 24);
    }

    bool save(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            return false;
        bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        return std::fclose(f) == 0 && ok;
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    std::vector<size_t> open_;
};
