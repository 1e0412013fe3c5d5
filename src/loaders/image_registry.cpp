/*
 * Picks a picture decoder by file extension and runs it on an open stream. gtex_load_file opens
 * the path and sets the source name for failure lines, then gtex_find_loader searches the table.
 * The stream passes to the matching decoder, which closes it.
 */
#include "loaders/image_registry.h"

#include "loaders/image_result.h"
#include "loaders/jpg.h"
#include "loaders/png.h"
#include "loaders/tga.h"

#include <cerrno>
#include <cstring>

const image_loader image_loaders[IMAGE_LOADER_COUNT] = {
    {"JPG", gtex_load_jpg},
    {"TGA", gtex_load_tga},
    {"PNG", gtex_load_png_stream},
};

namespace {

inline int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

} // namespace

int ext_equal(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    while (*a != '\0' && *b != '\0' && upper(static_cast<unsigned char>(*a)) == upper(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
    }
    // Both texts must end together, so "JP" does not match "JPG".
    return *a == '\0' && *b == '\0' ? 1 : 0;
}

uint32_t* gtex_find_loader(FILE* stream, const char* extension)
{
    for (const image_loader& loader : image_loaders) {
        if (ext_equal(loader.extension, extension)) {
            image_debug("found the extention to be in list of loaders (%s)\n", extension);
            return loader.decode(stream);
        }
    }
    // No decoder took the stream over, so it is closed here.
    std::fclose(stream);
    return nullptr;
}

uint32_t* gtex_load_file(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "Error loading file: %s (%s)\n", std::strerror(errno), path);
        return nullptr;
    }
    const char* dot = std::strrchr(path, '.');
    image_set_source_name(path);
    // Without a dot the extension is null, which matches no table entry.
    uint32_t* block = gtex_find_loader(f, dot ? dot + 1 : nullptr);
    image_set_source_name(nullptr);
    return block;
}
