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
    if (img.count > 0)
        std::fread(img.pixels, 4, static_cast<size_t>(img.count), f);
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
