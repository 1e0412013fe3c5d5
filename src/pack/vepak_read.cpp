// vepak: the reader side. open takes the header and the table of contents and
// checks them against the file before anything is allocated from them; getdata
// fetches one member (or a plain file of that name).
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "log/log.h"
#include "pack/vepak.h"
#include "pack/vepak_io.h"

namespace {

// Frees a list that open has only partly built. Such records hang from local pointers, so clear,
// which walks first, cannot reach them.
void free_list(vepak_file* f)
{
    while (f != nullptr) {
        vepak_file* next = f->next;
        delete f;
        f = next;
    }
}

// Why an entry cannot describe a member of this archive, or null when it can.
const char* entry_fault(const vepak_file_single& e, int32_t toc_offset)
{
    // Tested before the name is used: find compares it with strcmp and debug prints it, and both
    // would run past the field without a terminator.
    if (std::memchr(e.name, 0, sizeof e.name) == nullptr)
        return "TOC entry name has no terminator!";
    // The end is computed in 64 bits so that two large fields cannot wrap round to a small sum.
    // With a table offset of 400, an entry at 300 with 100 bytes ends exactly at 400 and passes;
    // 101 bytes would reach into the table and is refused.
    if (e.compressed_size < 0 || e.offset < VEPAK_HEADER_SIZE ||
        static_cast<int64_t>(e.offset) + e.compressed_size > toc_offset)
        return "TOC entry lies outside the member data!";
    if (e.raw_size < 0)
        return "TOC entry sizes are impossible!";
    // A compressed_size of 0 therefore permits only a raw_size of 0.
    if (e.raw_size > LIMIT_PACK_RATIO * e.compressed_size)
        return vepak_ratio_limit_text();
    if (e.raw_size > LIMIT_PACK_MEMBER_BYTES)
        return vepak_member_limit_text();
    return nullptr;
}

} // namespace

int vepak::open(const char* archive_path)
{
    log_message("int vepak::open()", LOG_TRACE, false);
    vepak_file_ptr f(archive_path != nullptr ? std::fopen(archive_path, "rb") : nullptr);
    // The size comes from the handle that is read below, not from the path, so the header is
    // compared with the same file.
    const int64_t file_size = f ? vepak_regular_size(f.get()) : -1;
    if (!f || file_size < 0) {
        fail("Unable to open archive!", LOG_ERROR, true);
        return 0;
    }
    uint8_t block[VEPAK_HEADER_SIZE];
    if (std::fread(block, sizeof block, 1, f.get()) != 1) {
        fail("Unable to read header!", LOG_ERROR, true);
        return 0;
    }
    // Everything is gathered in locals first. A refused archive leaves this object's list, header
    // and path as they were, so an archive opened earlier stays usable.
    vepak_header h;
    vepak_header_load(&h, block);
    // Nothing else in the header is checked: it has no signature.
    if (h.toc_offset < VEPAK_HEADER_SIZE || h.total_size < h.toc_offset || h.total_size > file_size) {
        fail("Header offsets lie outside the archive!", LOG_ERROR, true);
        return 0;
    }
    // VEPAK_MAX_FILES is 3145728 / 268 = 11737. The bound also keeps the product file_count * 268
    // further down at 3145516 or less, so it cannot overflow.
    if (h.file_count < 0 || h.file_count > VEPAK_MAX_FILES) {
        fail("Bad file count in header!", LOG_ERROR, true);
        return 0;
    }

    // The table: total_size - toc_offset compressed bytes (none for an empty archive).
    const int32_t toc_length = h.total_size - h.toc_offset;
    vepak_bytes table;
    // Zero has two uses: decode takes it as a request for its default capacity, and for an archive
    // without a table it is the size compared with file_count below.
    int32_t table_size = 0;
    // The header checks order 276, toc_offset, total_size and the file size, so toc_length is not
    // negative and the buffer below cannot be larger than the file.
    if (toc_length > 0) {
        vepak_bytes packed(new (std::nothrow) uint8_t[static_cast<size_t>(toc_length)]);
        if (!packed) {
            fail("Not enough memory for TOC!", LOG_ERROR, true);
            return 0;
        }
        if (std::fseek(f.get(), h.toc_offset, SEEK_SET) != 0 ||
            std::fread(packed.get(), static_cast<size_t>(toc_length), 1, f.get()) != 1) {
            fail("Unable to read TOC!", LOG_ERROR, true);
            return 0;
        }
        // The table is the last thing read from the file, so the handle is closed before decoding.
        f.reset();
        table.reset(decode(packed.get(), &table_size, toc_length));
        if (!table) {
            fail("Unable to decode TOC!", LOG_ERROR, true);
            return 0;
        }
    } else if (h.file_count > 0) {
        fail("Unable to read TOC!", LOG_ERROR, true);
        return 0;
    }
    // The match must be exact: three members need 804 bytes. It also refuses a table with contents
    // when file_count is 0, while an empty archive passes with 0 on both sides.
    if (table_size != h.file_count * VEPAK_ENTRY_SIZE) {
        fail("TOC does not hold file_count entries!", LOG_ERROR, true);
        return 0;
    }

    vepak_file* head = nullptr;
    vepak_file* tail = nullptr;
    for (int32_t i = 0; i < h.file_count; ++i) {
        vepak_file_single e;
        // Copied into a real struct because the table is a plain byte buffer; i is widened before
        // the multiplication.
        std::memcpy(&e, table.get() + static_cast<size_t>(i) * VEPAK_ENTRY_SIZE, VEPAK_ENTRY_SIZE);
        const char* fault = entry_fault(e, h.toc_offset);
        // Allocates only for an acceptable entry, so a null record covers both a bad entry and
        // lack of memory; fault then tells which text to report. In either case the records built
        // so far are freed.
        vepak_file* record = fault == nullptr ? new (std::nothrow) vepak_file : nullptr;
        if (record == nullptr) {
            free_list(head);
            fail(fault != nullptr ? fault : "Unable to create vepak_file!", LOG_ERROR, true);
            return 0;
        }
        // Names are not compared with one another. If two entries share a name, both are kept and
        // find returns the earlier one.
        std::memcpy(record->name, e.name, sizeof record->name);
        record->raw_size = e.raw_size;
        record->compressed_size = e.compressed_size;
        record->offset = e.offset;
        if (tail != nullptr)
            tail->next = record;
        else
            head = record;
        tail = record;
    }

    // The old list is given up only now that the whole table has been accepted. head and tail are
    // both null for an archive without members, which matches the state clear leaves.
    clear();
    first = head;
    last = tail;
    std::memcpy(&header.info, h.info, sizeof header.info);
    header.version_major = h.version_major;
    header.version_minor = h.version_minor;
    header.total_size = h.total_size;
    header.file_count = h.file_count;
    header.toc_offset = h.toc_offset;
    // Kept because getdata and addfile reopen the archive by this path.
    path = archive_path;
    return 1;
}

uint8_t* vepak::getdata(vepak_file* record)
{
    log_message("void *vepak::getdata(vepak_file)", LOG_TRACE, false);
    // A compressed_size of 0 is refused here although open admits it: even an empty member, as
    // addfile writes it, has a zlib stream of a few bytes.
    if (record == nullptr || record->compressed_size <= 0 || record->offset < 0 || record->raw_size < 0) {
        fail("Unable to read compressed data from archive!", LOG_ERROR, false);
        return nullptr;
    }
    vepak_bytes packed(new (std::nothrow) uint8_t[static_cast<size_t>(record->compressed_size)]);
    if (!packed) {
        fail("Unable to create buffer for compressed data!", LOG_ERROR, false);
        return nullptr;
    }
    // The archive is reopened for each member, so the bytes come from the file as it is now, at
    // the offset recorded earlier.
    vepak_file_ptr f(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!f) {
        fail("Unable to open archive!", LOG_ERROR, false);
        return nullptr;
    }
    if (std::fseek(f.get(), record->offset, SEEK_SET) != 0 ||
        std::fread(packed.get(), static_cast<size_t>(record->compressed_size), 1, f.get()) != 1) {
        fail("Unable to read compressed data from archive!", LOG_ERROR, false);
        return nullptr;
    }
    f.reset();
    if (record->raw_size > LIMIT_PACK_MEMBER_BYTES) { // open refuses such entries
        fail(vepak_member_limit_text(), LOG_ERROR, false);
        return nullptr;
    }
    // Decompressed once, into the buffer that is returned. One byte of room past
    // raw_size: a stream that is longer than it claims fills it and is caught below.
    const int32_t capacity = record->raw_size + 1;
    // For a raw_size of 100 the buffer has 101 bytes. A stream of 101 bytes fits but fails the
    // size test below, and a longer one makes zlib report a full buffer. An empty member still
    // gets one byte of room.
    vepak_bytes data(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!data) {
        fail("Unable to create buffer for decompression!", LOG_ERROR, false);
        return nullptr;
    }
    int32_t size = 0;
    if (!inflate_into(data.get(), capacity, packed.get(), record->compressed_size, &size)) {
        fail("Unable to decode data!", LOG_ERROR, false);
        return nullptr;
    }
    if (size != record->raw_size) {
        fail("Member data does not decompress to its stated size!", LOG_ERROR, false);
        return nullptr;
    }
    // The caller takes over the buffer and frees it with delete[]. It is one byte longer than
    // raw_size, and that last byte holds no member data.
    return data.release();
}

uint8_t* vepak::getdata(const char* name, int32_t* size)
{
    log_message("void *vepak::getdata(char)", LOG_TRACE, false);
    // A member takes precedence over a plain file of the same name.
    if (vepak_file* record = find(name)) {
        uint8_t* data = getdata(record);
        if (data == nullptr) {
            // A member that cannot be read ends the call; there is no fallback to a plain file.
            // The overload above has already logged the cause, and this text replaces it in
            // last_error.
            fail("Unable to retrieve data!", LOG_ERROR, true);
            return nullptr;
        }
        if (size != nullptr)
            *size = record->raw_size;
        return data;
    }

    // Not a member: a plain file of that name stands in for it.
    vepak_file_ptr f(name != nullptr ? std::fopen(name, "rb") : nullptr);
    // A null name also ends here, since find returned null for it and no file was opened.
    if (!f) {
        fail("Could not find a file containing data.", LOG_WARNING, false);
        return nullptr;
    }
    const int64_t length = vepak_regular_size(f.get());
    // The upper bound comes from the 32-bit byte count; the pack member limit is not applied to
    // plain files. A directory or pipe arrives as -1.
    if (length < 0 || length > INT32_MAX) {
        fail("Reading external file failed.", LOG_ERROR, true);
        return nullptr;
    }
    uint8_t* data = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    // An empty file gives an empty buffer.
    if (data == nullptr ||
        (length > 0 && std::fread(data, static_cast<size_t>(length), 1, f.get()) != 1)) {
        // data is a raw pointer here, so the failure path must free it itself; delete[] on null
        // does nothing.
        delete[] data;
        fail("Reading external file failed.", LOG_ERROR, true);
        return nullptr;
    }
    // Like the member path, this sets *size only on success, so after a null result the caller's
    // variable keeps its old value.
    if (size != nullptr)
        *size = static_cast<int32_t>(length);
    return data;
}
