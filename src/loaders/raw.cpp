#include "loaders/raw.h"

#include "loaders/image_result.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

FILE* open_at(const char* path, long offset)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        image_set_reason("cannot open: %s", std::strerror(errno));
        return nullptr;
    }
    // Seeking past the end is allowed; the read below then transfers nothing.
    std::fseek(f, offset, SEEK_SET);
    return f;
}

} // namespace

bool gtex_try_load_raw32(gtex img, const char* path)
{
    FILE* f = open_at(path, RAW32_DATA_OFFSET);
    if (f == nullptr)
        return false;
    // Through a small buffer, so that the bytes of a last, partial pixel
    // (a file whose data is not a multiple of 4 bytes) never reach the image.
    uint8_t chunk[65536];
    uint8_t* to = reinterpret_cast<uint8_t*>(img.pixels);
    size_t left = img.count > 0 ? static_cast<size_t>(img.count) * 4 : 0;
    while (left > 0) {
        const size_t want = left < sizeof chunk ? left : sizeof chunk;
        const size_t got = std::fread(chunk, 1, want, f);
        const size_t whole = got / 4 * 4;
        std::memcpy(to, chunk, whole);
        to += whole;
        left -= whole;
        if (got < want)
            break; // the end of the file
    }
    std::fclose(f);
    image_clear_reason();
    return true;
}

bool gtex_try_load_alpha8(gtex img, const char* path)
{
    FILE* f = open_at(path, ALPHA8_DATA_OFFSET);
    if (f == nullptr)
        return false;
    if (img.count > 0) {
        std::vector<uint8_t> levels(static_cast<size_t>(img.count));
        const size_t n = std::fread(levels.data(), 1, levels.size(), f);
        uint32_t* p = img.alias;
        const uint8_t* a = levels.data();
        for (size_t i = 0; i < n; ++i)
            p[i] = (p[i] & 0x00FFFFFFu) | uint32_t{a[i]} << 24;
    }
    std::fclose(f);
    image_clear_reason();
    return true;
}

void gtex_load_raw32(gtex img, const char* path)
{
    if (!gtex_try_load_raw32(img, path))
        image_exit(path, 1);
}

void gtex_load_alpha8(gtex img, const char* path)
{
    if (!gtex_try_load_alpha8(img, path))
        image_exit(path, 1);
}
