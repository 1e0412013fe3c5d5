// File helpers shared by the archive's writer and reader (internal to src/pack/).
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "pack/vepak.h"

struct vepak_file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};
using vepak_file_ptr = std::unique_ptr<FILE, vepak_file_closer>;
using vepak_bytes = std::unique_ptr<uint8_t[]>;

// The 276 header bytes exactly as in the file, field by field.
void vepak_header_store(const vepak_header& h, uint8_t* out);
void vepak_header_load(vepak_header* h, const uint8_t* in);

// The refusal texts that name the limits (kept for the program's life: last_error
// points at them).
const char* vepak_member_limit_text();
const char* vepak_ratio_limit_text();

// Size of an open regular file; -1 for anything else (a directory, a pipe) or on error.
int64_t vepak_regular_size(FILE* f);
