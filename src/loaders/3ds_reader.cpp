// The 3DS chunk reader: byte readers over a file or a memory image, chunk headers,
// bounds checks and the walk of the main chunk. Editor and keyframer chunks are
// read in 3ds_editor.cpp and 3ds_keyframer.cpp.
#include <cstdarg>
#include <cstring>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

void loader3ds_log(int level, const char* format, ...)
{
    if (!log_state.enabled || (log_state.level_mask & level) == 0)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(log_buffer, sizeof log_buffer, format, args);
    va_end(args);
    log_message(log_buffer, level, false);
}

sceneloader_3ds::sceneloader_3ds()
    : scene(nullptr), memory_base(nullptr), file(nullptr), source(0), offset(0), main_end(0),
      name_length(0), node_counter(0), current{0, 0}, previous{0, 0}, node_type(0), data_size(0),
      failed(false), capped(0)
{
    name[0] = '\0';
    source_name[0] = '\0';
}

sceneloader_3ds::~sceneloader_3ds()
{
    if (file != nullptr)
        std::fclose(file);
}

bool sceneloader_3ds::load_file(vescene* target, const char* path)
{
    log_message("bool sceneloader_3ds::load_file()", LOG_TRACE, false);
    offset = 0;
    source = SCENE_SOURCE_FILE;
    scene_copy_name(source_name, path);
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    file = std::fopen(path, "rb");
    if (file == nullptr) {
        log_message("Unable to load scene file", LOG_ERROR, true);
        return false;
    }
    // The size bounds every read: lengths that promise more are caught before reading.
    data_size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        data_size = size > 0 ? size : 0;
    }
    std::fseek(file, 0, SEEK_SET);
    scene = target;
    bool ok = walk();
    std::fclose(file);
    file = nullptr;
    return ok;
}

bool sceneloader_3ds::load_member(vescene*, const char*, const char*) { return true; }

bool sceneloader_3ds::load_stream(vescene* target, const void* bytes, size_t size)
{
    log_message("bool sceneloader_3ds::load_stream()", LOG_TRACE, false);
    memory_base = static_cast<const uint8_t*>(bytes);
    offset = 0;
    source = SCENE_SOURCE_MEMORY;
    data_size = bytes != nullptr ? static_cast<int64_t>(size) : 0;
    scene_copy_name(source_name, "memory image");
    scene = target;
    return walk();
}

// ---- failure and warning lines

void sceneloader_3ds::fail(const char* format, ...)
{
    if (failed)
        return; // the first reason is the one that counts
    failed = true;
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    char text[800];
    std::snprintf(text, sizeof text, "%s: %s", source_name, reason);
    log_message(text, LOG_ERROR, true);
}

void sceneloader_3ds::warn(const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    char text[800];
    std::snprintf(text, sizeof text, "%s: %s", source_name, reason);
    log_message(text, LOG_WARNING, false);
    std::fprintf(stderr, "sceneloader_3ds: warning: %s\n", text);
}

// ---- byte readers

bool sceneloader_3ds::read_raw(void* dst, uint32_t n)
{
    int64_t limit = main_end > 0 ? main_end : data_size;
    if (failed || static_cast<int64_t>(offset) + n > limit) {
        std::memset(dst, 0, n);
        if (!failed)
            fail("the data ends at offset %lld, but %u more bytes are wanted at offset %i",
                 static_cast<long long>(limit), n, offset);
        return false;
    }
    if (source == SCENE_SOURCE_FILE) {
        size_t got = std::fread(dst, 1, n, file);
        if (got < n) {
            std::memset(static_cast<uint8_t*>(dst) + got, 0, n - got);
            fail("the file is cut short at offset %lld", static_cast<long long>(offset + got));
            return false;
        }
    } else {
        std::memcpy(dst, memory_base + offset, n);
    }
    offset += static_cast<int32_t>(n);
    return true;
}

uint8_t sceneloader_3ds::read_u8()
{
    uint8_t b = 0;
    read_raw(&b, 1);
    return b;
}

uint16_t sceneloader_3ds::read_u16()
{
    uint8_t b[2];
    read_raw(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void sceneloader_3ds::read_u16_array(uint16_t* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = read_u16();
}

uint32_t sceneloader_3ds::read_u32()
{
    uint8_t b[4];
    read_raw(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

float sceneloader_3ds::read_float()
{
    uint32_t bits = read_u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void sceneloader_3ds::read_float_array(float* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = read_float();
}

// Names longer than the buffer keep their first 255 bytes; the rest is consumed.
bool sceneloader_3ds::read_name(int64_t limit)
{
    int32_t n = 0;
    bool terminated = false;
    while (!failed && offset < limit) {
        uint8_t c = read_u8();
        if (n < static_cast<int32_t>(sizeof name) - 1)
            name[n] = static_cast<char>(c);
        ++n;
        if (c == 0) {
            terminated = true;
            break;
        }
    }
    name[n < static_cast<int32_t>(sizeof name) ? n : static_cast<int32_t>(sizeof name) - 1] = '\0';
    name_length = n;
    if (n > 0)
        loader3ds_log(LOG_DEBUG, "Named object: %s", name);
    return terminated;
}

bool sceneloader_3ds::read_header()
{
    previous = current;
    int64_t limit = main_end > 0 ? main_end : data_size;
    if (static_cast<int64_t>(offset) + 6 > limit) {
        fail("the data ends at offset %lld, inside the chunk header at offset %i",
             static_cast<long long>(limit), offset);
        return false;
    }
    current.id = read_u16();
    current.length = read_u32();
    return !failed;
}

void sceneloader_3ds::seek_to(int64_t target)
{
    if (failed || target <= offset)
        return;
    if (source == SCENE_SOURCE_FILE && std::fseek(file, static_cast<long>(target - offset), SEEK_CUR) != 0) {
        fail("cannot seek to offset %lld", static_cast<long long>(target));
        return;
    }
    offset = static_cast<int32_t>(target);
}

// Only called right after the chunk's header; check_chunk has bounded its length.
void sceneloader_3ds::skip()
{
    seek_to(static_cast<int64_t>(offset) + current.length - 6);
}

void sceneloader_3ds::log_known()
{
    const char* n = chunk_name(current.id);
    loader3ds_log(LOG_NOTE, "Known chunk %s (0x%X) with length %ld at ofs %i", n ? n : "CHUNK3DS_UNNAMED",
                  current.id, static_cast<long>(current.length), offset);
}

void sceneloader_3ds::log_unknown()
{
    loader3ds_log(LOG_NOTE, "Unknown chunk id 0x%X with length %ld at ofs %i", current.id,
                  static_cast<long>(current.length), offset);
}

void sceneloader_3ds::read_key_params(uint16_t flags, float* t, float* c, float* b, float* et, float* ef)
{
    if (flags & 1) *t = read_float();
    if (flags & 2) *c = read_float();
    if (flags & 4) *b = read_float();
    if (flags & 8) *et = read_float();
    if (flags & 16) *ef = read_float();
}

// ---- bounds

// The header just read must describe a chunk of at least its own 6 bytes that ends
// inside its parent (and so inside the data).
bool sceneloader_3ds::check_chunk(int64_t parent_end)
{
    if (failed)
        return false;
    int64_t start = static_cast<int64_t>(offset) - 6;
    if (current.length < 6) {
        fail("chunk 0x%04X at offset %lld has length %u, less than its own 6-byte header", current.id,
             static_cast<long long>(start), current.length);
        return false;
    }
    if (start + current.length > parent_end) {
        fail("chunk 0x%04X at offset %lld with length %u runs past the end of its parent at offset %lld",
             current.id, static_cast<long long>(start), current.length, static_cast<long long>(parent_end));
        return false;
    }
    return true;
}

// Descends into a container whose header was just read: reads its first child's
// header. A container without room for a child is empty and is passed over whole.
bool sceneloader_3ds::enter(int64_t container_end)
{
    if (failed)
        return false;
    if (container_end - offset < 6) {
        seek_to(container_end);
        return false;
    }
    return read_header() && check_chunk(container_end);
}

// The first (or next) sub-chunk of the chunk ending at chunk_end, whose data a reader
// takes without looking at its id (colours, percentages, map names).
bool sceneloader_3ds::enter_subchunk(int64_t chunk_end, int64_t* sub_end)
{
    if (failed)
        return false;
    if (chunk_end - offset < 6) {
        warn("chunk 0x%04X ends at offset %lld without the sub-chunk that holds its data", current.id,
             static_cast<long long>(chunk_end));
        seek_to(chunk_end);
        return false;
    }
    if (!read_header() || !check_chunk(chunk_end))
        return false;
    log_known();
    *sub_end = static_cast<int64_t>(offset) - 6 + current.length;
    return true;
}

// The chunk (ending at chunk_end) must still hold `bytes`; if not it is passed over.
bool sceneloader_3ds::need(int64_t bytes, int64_t chunk_end)
{
    if (failed)
        return false;
    if (static_cast<int64_t>(offset) + bytes > chunk_end) {
        warn("chunk 0x%04X at offset %i is too short for its data (%lld bytes wanted, %lld left); skipped",
             current.id, offset, static_cast<long long>(bytes), static_cast<long long>(chunk_end - offset));
        seek_to(chunk_end);
        return false;
    }
    return true;
}

// A reader leaves at its parent's end: bytes too few for a chunk header are passed over.
void sceneloader_3ds::finish_reader(int64_t parent_end)
{
    if (!failed && offset < parent_end)
        seek_to(parent_end);
}

// After a chunk (ending at chunk_end) has been handled: reads the next header of the
// reader unless the parent's bytes are used up. Data readers leave the offset after
// their last field, so sub-chunks after the data are met as further children; fewer
// bytes than a header after the data are passed over.
bool sceneloader_3ds::next_child(int64_t chunk_end, int64_t parent_end)
{
    if (failed)
        return false;
    if (offset < chunk_end && chunk_end - offset < 6)
        seek_to(chunk_end);
    if (offset >= main_end || parent_end - offset < 6)
        return false;
    return read_header();
}

bool sceneloader_3ds::room_for(int32_t count, uint8_t kind_bit, const char* what)
{
    if (count < MAX_RECORDS)
        return true;
    if ((capped & kind_bit) == 0)
        warn("more than %i %s; the rest are dropped", MAX_RECORDS, what);
    capped |= kind_bit;
    return false;
}

// ---- the walk of the main chunk

bool sceneloader_3ds::walk()
{
    node_counter = 0;
    failed = false;
    capped = 0;
    main_end = 0;
    current = {0, 0};
    previous = {0, 0};
    if (data_size > INT32_MAX)
        data_size = INT32_MAX; // offsets are 32-bit
    if (data_size < 6) {
        log_message("File is not in autodesk 3dstudio format!", LOG_ERROR, true);
        return false;
    }
    read_header();
    if (current.id != C3DS_MAIN) {
        log_message("File is not in autodesk 3dstudio format!", LOG_ERROR, true);
        return false;
    }
    if (current.length < 6) {
        fail("the main chunk has length %u, less than its own 6-byte header", current.length);
        return false;
    }
    if (current.length > data_size) {
        fail("the file is cut short: its main chunk holds %u bytes, the data ends after %lld", current.length,
             static_cast<long long>(data_size));
        return false;
    }
    main_end = static_cast<int32_t>(current.length);
    log_known();
    if (main_end - offset < 6)
        return true; // an empty main chunk
    read_header();
    while (!failed) {
        if (!check_chunk(main_end))
            break;
        int64_t end = static_cast<int64_t>(offset) - 6 + current.length;
        switch (current.id) {
        case C3DS_KEYFRAMER:
            log_known();
            if (enter(end))
                read_keyframer(end);
            break;
        case C3DS_OBJECT:
            log_known();
            if (enter(end))
                read_editor(end);
            break;
        case C3DS_M3D_VERSION:
        case C3DS_MASTER_SCALE:
            pass_known();
            break;
        default:
            pass_unknown();
            break;
        }
        if (failed || offset >= main_end || main_end - offset < 6)
            break;
        read_header();
    }
    return !failed;
}
