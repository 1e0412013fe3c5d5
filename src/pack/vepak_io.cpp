#include "pack/vepak_io.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

const char* vepak_member_limit_text()
{
    static const std::string text =
        "Member is over the pack member limit of " + std::to_string(LIMIT_PACK_MEMBER_BYTES) + " bytes!";
    return text.c_str();
}

const char* vepak_ratio_limit_text()
{
    static const std::string text =
        "TOC entry's raw size is over " + std::to_string(LIMIT_PACK_RATIO) + " times its packed size!";
    return text.c_str();
}

// The block is the struct's own layout (vepak.h asserts it is 276 bytes and
// little-endian), copied field by field so that the record keeps its constructor.
void vepak_header_store(const vepak_header& h, uint8_t* out)
{
    std::memcpy(out, h.info, sizeof h.info);
    std::memcpy(out + 256, &h.version_major, 4);
    std::memcpy(out + 260, &h.version_minor, 4);
    std::memcpy(out + 264, &h.total_size, 4);
    std::memcpy(out + 268, &h.file_count, 4);
    std::memcpy(out + 272, &h.toc_offset, 4);
}

void vepak_header_load(vepak_header* h, const uint8_t* in)
{
    std::memcpy(h->info, in, sizeof h->info);
    h->info[sizeof h->info - 1] = '\0'; // the text is printed: keep it terminated
    std::memcpy(&h->version_major, in + 256, 4);
    std::memcpy(&h->version_minor, in + 260, 4);
    std::memcpy(&h->total_size, in + 264, 4);
    std::memcpy(&h->file_count, in + 268, 4);
    std::memcpy(&h->toc_offset, in + 272, 4);
}

int64_t vepak_regular_size(FILE* f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}
