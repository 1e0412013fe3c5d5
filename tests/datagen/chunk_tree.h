// Test-side reader of 3DS chunk trees: every chunk with its id, data span and
// children, for checks that do not go through the project's loader.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct chunk_node {
    uint16_t id = 0;
    size_t begin = 0, end = 0; // whole chunk, header included
    std::vector<chunk_node> children;
    // Cleared by a bad header or size; a failed child clears it in each ancestor too, so testing
    // the root is enough.
    bool ok = true;
};

inline uint16_t ct_u16(const std::vector<uint8_t>& b, size_t at) { return (uint16_t)(b[at] | (b[at + 1] << 8)); }
inline uint32_t ct_u32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}
inline float ct_float(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = ct_u32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
// Stops at the terminating zero or the end of the buffer; the zero is not part of the result,
// which is why ct_data_size adds one.
inline std::string ct_name(const std::vector<uint8_t>& b, size_t at)
{
    std::string s;
    while (at < b.size() && b[at])
        s += (char)b[at++];
    return s;
}

// Bytes of a chunk's own data before its sub-chunks, by the 3DS layouts.
inline size_t ct_data_size(const std::vector<uint8_t>& b, uint16_t id, size_t data, size_t end)
{
    auto name_len = [&](size_t at) { return ct_name(b, at).size() + 1; };
    switch (id) {
    case 0x4D4D: case 0x3D3D: case 0x4100: case 0xAFFF: case 0xB000: case 0x2100:
    case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041: case 0xA050:
    case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
        return 0;
    case 0x4000:
        return name_len(data);
    case 0x4600:
        return 12;
    case 0x4120:
        // A 16-bit count, then 8 bytes per entry: a count of 12 gives 98 bytes, and sub-chunks
        // start after them.
        return 2 + (size_t)ct_u16(b, data) * 8;
    default:
        // Unlisted ids claim all their bytes, so the loop in ct_parse finds no children in them.
        return end - data; // a leaf
    }
}

inline chunk_node ct_parse(const std::vector<uint8_t>& b, size_t at, size_t limit)
{
    chunk_node n;
    n.begin = at;
    if (at + 6 > limit) {
        n.ok = false;
        return n;
    }
    n.id = ct_u16(b, at);
    n.end = at + ct_u32(b, at + 2);
    // A size below 6 would not even cover the header; with a size of 0 the parent's loop would
    // never advance.
    if (n.end > limit || n.end < at + 6) {
        n.ok = false;
        return n;
    }
    size_t p = at + 6 + ct_data_size(b, n.id, at + 6, n.end);
    while (p < n.end) {
        chunk_node c = ct_parse(b, p, n.end);
        if (!c.ok) {
            n.ok = false;
            return n;
        }
        p = c.end;
        n.children.push_back(std::move(c));
    }
    return n;
}

// Appends matches in file order, parents before children. The pointers refer into the tree, so the
// root must outlive them.
inline void ct_collect(const chunk_node& n, uint16_t id, std::vector<const chunk_node*>& out)
{
    if (n.id == id)
        out.push_back(&n);
    for (const chunk_node& c : n.children)
        ct_collect(c, id, out);
}

// Looks at direct children only and returns the first match, or null when there is none.
inline const chunk_node* ct_child(const chunk_node& n, uint16_t id)
{
    for (const chunk_node& c : n.children)
        if (c.id == id)
            return &c;
    return nullptr;
}
