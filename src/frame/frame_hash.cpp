/*
 * Folds each frame's pixels, two at a time, into one running 64-bit value and formats it as a
 * line; the order of frames and pixels affects the result.
 */
#include "frame/frame_hash.h"

#include <cstdio>
#include <cstring>

void frame_hash_add(frame_hash& h, const uint32_t* pixels, size_t count)
{
    uint64_t v = h.value;
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t word;
        std::memcpy(&word, pixels + i, sizeof word);
        v = (v ^ word) * FRAME_HASH_PRIME;
    }
    // An odd count leaves one pixel over: 5 pixels make two pairs and a single.
    if (i < count)
        v = (v ^ pixels[i]) * FRAME_HASH_PRIME;
    h.value = v;
    h.frames += 1;
}

std::string frame_hash_line(const frame_hash& h)
{
    char line[80];
    std::snprintf(line, sizeof line, "frame hash: %016llx (%lld frames)", static_cast<unsigned long long>(h.value),
                  static_cast<long long>(h.frames));
    return line;
}
