// sceneloader_3ds: reads a 3D Studio scene (the chunked .3ds format) from a file
// or from a memory image into a vescene, in one forward pass over the chunk tree.
//
// Every read is bounded: by the chunk being read, by its parent and by the end of
// the data. Damage to the chunk structure (a length below the 6-byte header, a
// chunk running past its parent or the data, a cut-short file) fails the load with
// one critical line naming the source; damage inside a chunk (counts larger than
// the chunk holds, indices out of range, names without a terminator, records that
// arrive before the thing they belong to) drops that piece with a warning line on
// standard error and the load goes on.
//
// Material colours come as one of four sub-chunks: 24-bit (0x0011) and its
// gamma-corrected twin (0x0012) are taken byte for byte; float (0x0010) and its
// gamma-corrected twin (0x0013) hold three floats 0..1, each clamped to 0..1
// (NaN counts as 0) and scaled to 0..255 rounded to the nearest: v * 255 + 0.5,
// truncated. A sub-chunk of any other id is read as three bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

class vescene;
struct vekey_node;
struct scene_mesh;

struct chunk3ds_header {
    uint16_t id;
    uint32_t length; // counts the 6 header bytes, the chunk's data and its sub-chunks
};

// Record ids and counts are 16-bit in the format: a file gets at most this many
// meshes, cameras, lights and materials (and keyframer nodes), which also bounds
// what a small damaged file can make the loader allocate.
constexpr int32_t MAX_RECORDS = 0xFFFF;

constexpr uint8_t SCENE_SOURCE_FILE = 1;
constexpr uint8_t SCENE_SOURCE_MEMORY = 2;

class sceneloader_3ds {
public:
    vescene* scene;
    const uint8_t* memory_base; // memory source only
    FILE* file;                 // file source only
    uint8_t source;             // SCENE_SOURCE_FILE or SCENE_SOURCE_MEMORY
    int32_t offset;             // bytes consumed from the start of the data
    int32_t main_end;           // length of the main chunk = end of the file's data
    char name[256];             // the last name string read
    int32_t name_length;        // bytes of that string including its NUL
    int32_t node_counter;       // ids of keyframer nodes in header order
    chunk3ds_header current;
    chunk3ds_header previous;
    uint16_t node_type;
    // Bounds and failure state.
    int64_t data_size;          // bytes the source holds
    bool failed;
    char source_name[256];      // the path, or "memory image"
    uint8_t capped;             // kinds of record that reached MAX_RECORDS (one warning each)

    // A loader with no source.
    sceneloader_3ds();
    // Closes a file left open.
    virtual ~sceneloader_3ds();

    // Loads the file into scene; false when it cannot be read or its chunk structure is damaged (said in one line).
    virtual bool load_file(vescene* scene, const char* path);
    // Kept for the interface's shape; loads nothing.
    virtual bool load_member(vescene* scene, const char* archive, const char* member);
    // The image holds size bytes; nothing past them is read.
    virtual bool load_stream(vescene* scene, const void* bytes, size_t size);

    // Name of a chunk id for the log lines, "CHUNK3DS_..."; null for ids outside the table.
    static const char* chunk_name(uint16_t id);
    // Entries of the chunk-name table.
    static int chunk_name_count();

private:
    bool walk();

    // Byte readers: each advances the offset; past the end of the data they read 0 and fail the load.
    bool read_raw(void* dst, uint32_t n);
    uint8_t read_u8();
    uint16_t read_u16();
    void read_u16_array(uint16_t* dst, int n);
    uint32_t read_u32();
    float read_float();
    void read_float_array(float* dst, int n);
    // Bytes up to and including the first NUL, never past limit; false when no NUL came.
    bool read_name(int64_t limit);
    bool read_header();
    void skip();
    void seek_to(int64_t target);
    void log_known();
    void log_unknown();
    // Walks the children of a container that ends at parent_end, from the header
    // just read: handle(end) deals with the current chunk (end = where it ends);
    // then the next header is read, and at the last child the offset is left at
    // parent_end. A damaged length ends the walk (check_chunk fails the load).
    template <class Handle>
    void each_child(int64_t parent_end, Handle&& handle)
    {
        while (check_chunk(parent_end)) {
            const int64_t end = static_cast<int64_t>(offset) - 6 + current.length;
            handle(end);
            if (!next_child(end, parent_end))
                break;
        }
        finish_reader(parent_end);
    }
    // Logs the chunk as known (or unknown) and skips its bytes.
    void pass_known() { log_known(); skip(); }
    void pass_unknown() { log_unknown(); skip(); }
    void read_key_params(uint16_t flags, float* t, float* c, float* b, float* et, float* ef);
    // The colour of the sub-chunk whose header was just read (ending at sub_end) as
    // three 0..255 values; false when it is too short for its data.
    bool read_material_colour(int64_t sub_end, int rgb[3]);

    // Validation.
    bool check_chunk(int64_t parent_end);
    bool enter(int64_t parent_end);
    bool enter_subchunk(int64_t chunk_end, int64_t* sub_end);
    bool need(int64_t bytes, int64_t chunk_end);
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void finish_reader(int64_t parent_end);
    // False (with one warning per kind) once the scene holds MAX_RECORDS of a kind.
    bool room_for(int32_t count, uint8_t kind_bit, const char* what);
    bool next_child(int64_t chunk_end, int64_t parent_end);

    // Readers: entered with the first child's header read; they handle chunks until
    // the parent's bytes (ending at parent_end) are used up.
    void read_editor(int64_t parent_end);
    void read_object_block(int64_t parent_end);
    void read_tri_mesh(int64_t parent_end);
    void check_face_indices(scene_mesh* mesh);
    void read_material(int64_t parent_end);
    void read_keyframer(int64_t parent_end);
    void read_node(int64_t parent_end);
    void read_track(int64_t chunk_end);
    void link_node(vekey_node* node, const char* link_name);
};

// Loads a scene by file name, choosing the loader by its extension without regard
// to case: "3ds" loads through sceneloader_3ds. A name whose extension no loader
// handles, or that has none, fails with one critical line naming it.
bool sceneload_file(vescene* scene, const char* path);

class vepak;
// Loads a scene from a member of a pack archive (or, through vepak::getdata, a plain
// file of that name), choosing the loader by the name's extension as sceneload_file does.
bool sceneload_archive(vepak* archive, vescene* scene, const char* name);

// The extension of a scene file name: the text after the last '.' of its last path
// element; null when there is none (no '.', or nothing after it).
const char* sceneload_extension(const char* name);
// True when a scene loader handles the name's extension. Prints nothing.
bool sceneload_handles(const char* name);
// The registry's choice for both entries: logs the extension at debug level as
// `entry` found it, and true when a loader handles it; otherwise false with one
// critical line naming the file and its extension.
bool sceneload_choose(const char* name, const char* entry);
