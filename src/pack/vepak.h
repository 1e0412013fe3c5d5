// vepak: the pack archive. One file holding any number of members, each a zlib
// stream of its own, followed by the table of contents as one more zlib stream.
//
//   offset 0         276-byte header (vepak_header)
//   offset 276       the members' streams, in the order they were added
//   toc_offset       the table: file_count entries of 268 bytes (vepak_file_single),
//                    compressed; its compressed size is total_size - toc_offset
//
// All integers are 32-bit signed little-endian. Members are named by the path they
// were added under, character for character. Fetching a name that is not a member
// falls back to reading a plain file of that name.
//
// An archive from outside is not trusted: open checks the header's offsets against
// the file, that the table decompresses to exactly file_count entries, that every
// name is terminated and that every member lies inside the member data with sizes
// that zlib could produce, within the member limit; getdata checks that a member
// decompresses to exactly its raw_size, into one buffer of that size. Each refusal
// logs one line (see last_error) and returns 0 or null.
#pragma once
#include "loaders/input_limits.h"

#include <bit>
#include <cstdint>
#include <string>

// The header is read and written as one block: its layout is the file's.
struct vepak_header {
    char info[256]; // free text, zero-terminated, rest zero
    int32_t version_major;
    int32_t version_minor;
    int32_t total_size; // bytes of the whole archive file
    int32_t file_count;
    int32_t toc_offset; // also the end of the member data

    // An empty archive's header: no text, version 0.0, no members, total size and table offset 276.
    vepak_header();
    // Nothing to free.
    ~vepak_header();
};

// One table entry as stored (after the table is decompressed).
struct vepak_file_single {
    char name[256]; // zero-terminated
    int32_t raw_size;
    int32_t compressed_size;
    int32_t offset; // file offset of the member's stream
};

static_assert(std::endian::native == std::endian::little, "the archive layout is little-endian");
static_assert(sizeof(vepak_header) == 276, "vepak_header is the 276-byte file header");
static_assert(sizeof(vepak_file_single) == 268, "vepak_file_single is the 268-byte table entry");

constexpr int32_t VEPAK_HEADER_SIZE = 276;
constexpr int32_t VEPAK_ENTRY_SIZE = 268;
constexpr int32_t VEPAK_NAME_SIZE = 256;
// decode's output capacity when the caller gives no expected size; it bounds the
// decompressed table, so an archive holds at most VEPAK_MAX_FILES members.
constexpr int32_t VEPAK_DEFAULT_CAPACITY = 0x300000;
constexpr int32_t VEPAK_MAX_FILES = VEPAK_DEFAULT_CAPACITY / VEPAK_ENTRY_SIZE;
// A member's raw size is at most LIMIT_PACK_MEMBER_BYTES (loaders/input_limits.h), for
// the writer and the reader alike, and at most LIMIT_PACK_RATIO times its stream's
// size: deflate never expands by more than 1032:1, so a larger raw_size is a lie.
constexpr int64_t VEPAK_MAX_RATIO = LIMIT_PACK_RATIO;

// In-memory record of one member: the table entry's fields and the list link.
struct vepak_file {
    char name[VEPAK_NAME_SIZE];
    int32_t raw_size;
    int32_t compressed_size;
    int32_t offset;
    vepak_file* next;

    // Empty: no name, sizes 0, no link.
    vepak_file();
    // Nothing to free; the archive frees its list.
    ~vepak_file();
};

// Buffers returned by encode, decode and getdata are the caller's: delete[] them.
class vepak {
public:
    vepak_file* first;
    vepak_file* last;
    vepak_header header;
    std::string path;       // the archive file, set by create and open
    const char* last_error; // the text of the last failure, or null

    // No archive yet: create or open one.
    vepak();
    // Frees the member list.
    ~vepak();
    vepak(const vepak&) = delete;
    vepak& operator=(const vepak&) = delete;

    // The version numbers written into the header by the next write.
    void set_version(int major, int minor);

    // zlib stream of length bytes; its size in *out_length. Null on failure.
    uint8_t* encode(const void* data, int32_t length, int32_t* out_length);
    // Decompresses length bytes into at most *out_length bytes (0: VEPAK_DEFAULT_CAPACITY);
    // *out_length then holds the decompressed size. Null on failure.
    uint8_t* decode(const void* data, int32_t* out_length, int32_t length);

    // Writes a new empty archive (info cut to 255 characters); 1, or 0 when the file cannot be written.
    int create(const char* archive_path, const char* info);
    // Appends a file as the member named by path; 1 also when that name is a member already.
    int addfile(const char* file_path);
    // Reads and checks an archive's header and table; 1, or 0 (see last_error) for a missing or damaged archive.
    int open(const char* archive_path);

    // The member stored under exactly this name, or null.
    vepak_file* find(const char* name) const;
    // The member's raw_size bytes, decompressed.
    uint8_t* getdata(vepak_file* record);
    // The member's bytes, or else the whole plain file of that name; the byte count
    // goes to *size when size is given.
    uint8_t* getdata(const char* name, int32_t* size = nullptr);

    // Prints the header and every member on standard output.
    void debug() const;

private:
    void clear();
    void fail(const char* text, int level, bool critical);
    // zlib's result code: true for Z_OK; otherwise the failure is logged (decode
    // shares encode's texts) or, for a bad stream, `other` becomes last_error.
    bool zlib_ok(int rc, const char* other);
    // zlib's uncompress of length bytes into capacity bytes at out; the size produced
    // in *size. False on failure, handled as zlib_ok does.
    bool inflate_into(uint8_t* out, int32_t capacity, const void* data, int32_t length, int32_t* size);
};
