// vepak: records, the writer side (create, addfile), find and the debug dump.
// open and getdata are in vepak_read.cpp, encode and decode in vepak_codec.cpp.
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "log/log.h"
#include "pack/vepak.h"
#include "pack/vepak_io.h"

vepak_file::vepak_file() : raw_size(0), compressed_size(0), offset(0), next(nullptr)
{
    log_message("vepak_file::vepak_file()", LOG_TRACE, false);
    std::memset(name, 0, sizeof name); // table entries are written whole: no stray bytes
}

vepak_file::~vepak_file() { log_message("vepak_file::~vepak_file()", LOG_TRACE, false); }

vepak_header::vepak_header()
    : version_major(0), version_minor(0), total_size(VEPAK_HEADER_SIZE), file_count(0),
      toc_offset(VEPAK_HEADER_SIZE)
{
    log_message("vepak_header::vepak_header()", LOG_TRACE, false);
    std::memset(info, 0, sizeof info);
}

vepak_header::~vepak_header() { log_message("vepak_header::~vepak_header()", LOG_TRACE, false); }

vepak::vepak() : first(nullptr), last(nullptr), last_error(nullptr) {}

vepak::~vepak()
{
    log_message("vepak::~vepak()", LOG_TRACE, false);
    // Only the list needs freeing: no archive file stays open between calls, since create,
    // addfile, open and getdata each open and close their own handle.
    clear();
}

void vepak::clear()
{
    for (vepak_file* f = first; f != nullptr;) {
        // The link is read before the delete, because it lives inside the record being freed.
        vepak_file* next = f->next;
        delete f;
        f = next;
    }
    // Both ends are reset together. addfile links through last whenever it is not null, so a stale
    // last would make it write into a freed record.
    first = last = nullptr;
}

void vepak::fail(const char* text, int level, bool critical)
{
    log_message(text, level, critical);
    // Only the pointer is kept, so the text must outlive this object. Callers pass string literals
    // or the static texts from vepak_io.cpp, never a local buffer.
    last_error = text;
}

void vepak::set_version(int major, int minor)
{
    log_message("void vepak::set_version()", LOG_TRACE, false);
    // Changes memory only; the archive file takes the numbers when create or addfile next stores
    // the header. create does not reset them, so a version set beforehand goes into the new
    // archive's first header.
    header.version_major = major;
    header.version_minor = minor;
}

int vepak::create(const char* archive_path, const char* info)
{
    log_message("int vepak::create()", LOG_TRACE, false);
    // The field holds 255 characters and the terminator: longer text is cut there.
    std::memset(header.info, 0, sizeof header.info);
    // strncpy adds no terminator when it cuts the text; byte 255 stays zero because of the memset
    // above.
    if (info != nullptr)
        std::strncpy(header.info, info, sizeof header.info - 1);
    // A new archive is empty, whatever this object held before.
    clear();
    // With total size and table offset both 276 the table length is 0, which open accepts as an
    // archive without members.
    header.total_size = VEPAK_HEADER_SIZE;
    header.file_count = 0;
    header.toc_offset = VEPAK_HEADER_SIZE;

    vepak_file_ptr f(archive_path != nullptr ? std::fopen(archive_path, "wb") : nullptr);
    if (!f) {
        fail("Unable to create file!", LOG_ERROR, true);
        return 0;
    }
    uint8_t block[VEPAK_HEADER_SIZE];
    vepak_header_store(header, block);
    bool written = std::fwrite(block, sizeof block, 1, f.get()) == 1;
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    // It comes first in the condition so that the file is closed even after a failed fwrite, and
    // release keeps the smart pointer from closing it a second time.
    if (std::fclose(f.release()) != 0 || !written) {
        fail("Could not write header!", LOG_ERROR, true);
        return 0;
    }
    path = archive_path;
    return 1;
}

// The in-memory list and header change only once the archive file has taken the
// member, its new table and its new header; after a failure the object still
// describes the archive as it was (the file holds whatever was written by then).
int vepak::addfile(const char* file_path)
{
    log_message("int vepak::addfile()", LOG_TRACE, false);
    if (file_path == nullptr) {
        fail("Unable to open file to be added!", LOG_ERROR, true);
        return 0;
    }
    // The path is the key. Adding the same path again succeeds without opening the file, so
    // contents changed since the first add are not picked up.
    if (find(file_path) != nullptr)
        return 1;
    // At most 255 characters fit beside the terminator. The memcpy into record->name further down
    // relies on this test.
    if (std::strlen(file_path) >= VEPAK_NAME_SIZE) {
        fail("Member name too long!", LOG_ERROR, true);
        return 0;
    }

    vepak_file_ptr in(std::fopen(file_path, "rb"));
    if (!in) {
        fail("Unable to open file to be added!", LOG_ERROR, true);
        return 0;
    }
    // Measured on the open handle, so the size belongs to the file that is read below. A directory
    // or pipe gives -1 and is refused before any buffer is allocated.
    int64_t size = vepak_regular_size(in.get());
    if (size < 0) {
        fail("Reading file data failed!", LOG_ERROR, true);
        return 0;
    }
    if (size > LIMIT_PACK_MEMBER_BYTES) { // the reader would refuse the member
        fail(vepak_member_limit_text(), LOG_ERROR, true);
        return 0;
    }
    // For size 0 this still yields a non-null pointer, so a null here means that memory ran out,
    // not that the file is empty.
    vepak_bytes raw(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!raw) {
        fail("Unable to create raw buffer!", LOG_ERROR, true);
        return 0;
    }
    // An empty file is a member of 0 bytes.
    if (size > 0 && std::fread(raw.get(), static_cast<size_t>(size), 1, in.get()) != 1) {
        fail("Reading file data failed!", LOG_ERROR, true);
        return 0;
    }
    in.reset();

    int32_t stream_size = 0;
    vepak_bytes stream(encode(raw.get(), static_cast<int32_t>(size), &stream_size));
    // The raw bytes are no longer needed once encoded; freeing them here lowers the peak memory
    // use for large members.
    raw.reset();
    if (!stream) {
        fail("Unable to encode data!", LOG_ERROR, true);
        return 0;
    }
    // Offsets are stored in 32 bits, so the sum is taken in 64 bits before the comparison. For
    // example, a table offset of 2147483000 plus a stream of 1000 bytes gives 2147484000, which is
    // over 2147483647 and is refused before the archive is touched.
    if (static_cast<int64_t>(header.toc_offset) + stream_size > INT32_MAX) {
        fail("Archive would grow past 2 GiB!", LOG_ERROR, true);
        return 0;
    }

    std::unique_ptr<vepak_file> record(new (std::nothrow) vepak_file);
    if (!record) {
        fail("Could not create vepak_file!", LOG_ERROR, true);
        return 0;
    }
    // The length copied includes the terminator. The constructor zeroed the rest of the name, so
    // the stored entry has only zeros after it.
    std::memcpy(record->name, file_path, std::strlen(file_path) + 1);
    record->raw_size = static_cast<int32_t>(size);
    record->compressed_size = stream_size;
    // The member starts where the old table started. In a fresh archive that is 276; with a stream
    // of 100 bytes the new table then starts at 376.
    record->offset = header.toc_offset;

    // The table in list order, the new record last.
    const int32_t count = header.file_count + 1;
    std::unique_ptr<vepak_file_single[]> table(new (std::nothrow) vepak_file_single[count]);
    if (!table) {
        fail("Could not create vepak_file_single!", LOG_ERROR, true);
        return 0;
    }
    // n counts the old entries copied and afterwards indexes the slot for the new record. The
    // bound count - 1 keeps that last slot free even if the list were longer than file_count.
    int32_t n = 0;
    for (const vepak_file* f = first; f != nullptr && n < count - 1; f = f->next, ++n) {
        std::memcpy(table[n].name, f->name, sizeof table[n].name);
        table[n].raw_size = f->raw_size;
        table[n].compressed_size = f->compressed_size;
        table[n].offset = f->offset;
    }
    std::memcpy(table[n].name, record->name, sizeof table[n].name);
    table[n].raw_size = record->raw_size;
    table[n].compressed_size = record->compressed_size;
    table[n].offset = record->offset;

    // The member goes over the old table; the new table follows it.
    vepak_file_ptr out(path.empty() ? nullptr : std::fopen(path.c_str(), "r+b"));
    // The mode r+b keeps the earlier members in place, where wb would empty the archive. Writing
    // starts at the old table offset, just past the last member.
    if (!out || std::fseek(out.get(), header.toc_offset, SEEK_SET) != 0 ||
        std::fwrite(stream.get(), static_cast<size_t>(stream_size), 1, out.get()) != 1) {
        fail("Writing compressed file to archive failed!", LOG_ERROR, true);
        return 0;
    }
    stream.reset();

    int32_t toc_size = 0;
    // The table is compressed as one block of count entries: three members make 804 bytes before
    // compression.
    vepak_bytes toc(encode(table.get(), count * VEPAK_ENTRY_SIZE, &toc_size));
    table.reset();
    if (!toc) {
        fail("Unable to encode TOC!", LOG_ERROR, true);
        return 0;
    }
    const int64_t new_toc_offset = static_cast<int64_t>(header.toc_offset) + stream_size;
    // Checked again because the table's compressed size is known only now; the earlier test
    // covered the member alone.
    if (new_toc_offset + toc_size > INT32_MAX) {
        fail("Archive would grow past 2 GiB!", LOG_ERROR, true);
        return 0;
    }
    // No seek is needed: the handle stands right after the member's stream, which is exactly
    // new_toc_offset.
    if (std::fwrite(toc.get(), static_cast<size_t>(toc_size), 1, out.get()) != 1) {
        fail("Writing new TOC to archive failed!", LOG_ERROR, true);
        return 0;
    }

    // The header is written from the object's own record, put back if the write fails.
    const int32_t old_count = header.file_count, old_toc = header.toc_offset, old_total = header.total_size;
    // The new values must be in place before vepak_header_store, which serialises this object.
    // Continuing the example, a table of 50 compressed bytes at 376 gives a total size of 426.
    header.file_count = count;
    header.toc_offset = static_cast<int32_t>(new_toc_offset);
    header.total_size = static_cast<int32_t>(new_toc_offset + toc_size);
    uint8_t block[VEPAK_HEADER_SIZE];
    vepak_header_store(header, block);
    // Seeks back to the start, since the handle stands at the end of the new table. The header
    // goes last because it holds the offset and total size of what was written before it.
    bool written = std::fseek(out.get(), 0, SEEK_SET) == 0 && std::fwrite(block, sizeof block, 1, out.get()) == 1;
    if (std::fclose(out.release()) != 0 || !written) {
        header.file_count = old_count;
        header.toc_offset = old_toc;
        header.total_size = old_total;
        fail("Writing new header to archive failed!", LOG_ERROR, true);
        return 0;
    }

    // Ownership passes from the smart pointer to the list, and clear frees the record later. Up to
    // this point each early return frees it automatically.
    vepak_file* added = record.release();
    if (last != nullptr)
        last->next = added;
    else
        first = added;
    last = added;
    return 1;
}

vepak_file* vepak::find(const char* name) const
{
    // A linear scan with an exact, case-sensitive comparison; the first match wins. A null name
    // gives null, which lets addfile and getdata treat it as not found.
    log_message("vepak_file *vepak::find()", LOG_TRACE, false);
    if (name == nullptr)
        return nullptr;
    for (vepak_file* f = first; f != nullptr; f = f->next)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

void vepak::debug() const
{
    log_message("const void vepak::debug()", LOG_TRACE, false);
    // Prints what this object holds in memory and reads nothing from the archive file. The info
    // text can go to %s because both create and vepak_header_load leave it terminated.
    std::printf("Vepak info:\n");
    std::printf("Info: %s\n", header.info);
    std::printf("Version: %i.%i\n", header.version_major, header.version_minor);
    std::printf("Files: %i\n", header.file_count);
    std::printf("Total filesize: %i\n", header.total_size);
    std::printf("Ofs info: %i\n", header.toc_offset);
    for (const vepak_file* f = first; f != nullptr; f = f->next) {
        std::printf("\nFilename: %s\n", f->name);
        std::printf("Filesize Raw: %i\n", f->raw_size);
        std::printf("Filesize Compressed: %i\n", f->compressed_size);
        std::printf("Offset: %i\n", f->offset);
    }
}
