// ASC reading never parses lines. It reads whitespace-separated words and finds
// a word by its first characters, and it finds numbers by scanning single characters
// for an upper-case tag letter; whatever lies between the things sought (comments,
// material and smoothing lines, other sections) is skipped. A word search looks at
// the word read last before reading more, so the word in hand can satisfy it
// (the "Face" of "Face list:" ends the search for the face heading).
#include "classic/asc_loader.h"

#include "classic/trunc.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WORD_SIZE = 100; // 99 characters and the terminator
constexpr int ERROR_SIZE = 1024;
constexpr int REASON_SIZE = 256;

char load_error[ERROR_SIZE];

struct asc_reader {
    FILE* file;
    const char* path;
    char word[WORD_SIZE]; // the word read last; empty before the first
    const char* item;     // what is being read, for messages ("vertex 3")
    char item_text[48];
    bool failed;
};

void fail(asc_reader& r, const char* format, ...) __attribute__((format(printf, 2, 3)));

void fail(asc_reader& r, const char* format, ...)
{
    if (r.failed)
        return;
    r.failed = true;
    char reason[REASON_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    if (r.item[0])
        std::snprintf(load_error, sizeof load_error, "%s: %s (%s)", r.path, reason, r.item);
    else
        std::snprintf(load_error, sizeof load_error, "%s: %s", r.path, reason);
}

void set_item(asc_reader& r, const char* kind, int index)
{
    std::snprintf(r.item_text, sizeof r.item_text, "%s %d", kind, index);
    r.item = r.item_text;
}

// Next whitespace-separated word into r.word, as scanf's %s reads one.
bool read_word(asc_reader& r)
{
    int c;
    do
        c = std::getc(r.file);
    while (c != EOF && std::isspace(c));
    if (c == EOF)
        return false;
    int n = 0;
    while (c != EOF && !std::isspace(c)) {
        if (n == WORD_SIZE - 1) {
            fail(r, "word longer than %d characters", WORD_SIZE - 1);
            return false;
        }
        r.word[n++] = static_cast<char>(c);
        c = std::getc(r.file);
    }
    r.word[n] = 0;
    if (c != EOF)
        std::ungetc(c, r.file);
    return true;
}

// Until the word in hand begins with `prefix` (its whole length compared).
bool seek_word(asc_reader& r, const char* prefix)
{
    size_t n = std::strlen(prefix);
    while (std::strncmp(r.word, prefix, n) != 0) {
        if (!read_word(r)) {
            fail(r, "file ends while looking for \"%s\"", prefix);
            return false;
        }
    }
    return true;
}

// A decimal integer with leading blanks, as %d reads it, refusing what int32 cannot hold.
bool read_int(asc_reader& r, const char* after, int32_t& out)
{
    int c;
    do
        c = std::getc(r.file);
    while (c != EOF && std::isspace(c));
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::getc(r.file);
    }
    if (c == EOF || !std::isdigit(c)) {
        if (c == EOF)
            fail(r, "file ends where a number should follow %s", after);
        else
            fail(r, "expected a whole number after %s", after);
        return false;
    }
    int64_t value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX + int64_t{1}) {
            fail(r, "number after %s out of range", after);
            return false;
        }
        c = std::getc(r.file);
    }
    if (c != EOF)
        std::ungetc(c, r.file);
    if (negative)
        value = -value;
    if (value > INT32_MAX) {
        fail(r, "number after %s out of range", after);
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool read_float(asc_reader& r, const char* after, float& out)
{
    int got = std::fscanf(r.file, "%f", &out);
    if (got == 1)
        return true;
    if (got == EOF)
        fail(r, "file ends where a number should follow %s", after);
    else
        fail(r, "expected a number after %s", after);
    return false;
}

// Characters up to and including `letter`; false at the end of the file.
bool skip_to(asc_reader& r, char letter)
{
    int c;
    do
        c = std::getc(r.file);
    while (c != EOF && c != letter);
    return c != EOF;
}

// Tag letters (one or two, each sought in turn), then one character (the colon).
bool seek_tag(asc_reader& r, const char* tag)
{
    for (const char* p = tag; *p; ++p)
        if (!skip_to(r, *p)) {
            fail(r, "file ends while looking for tag %s", tag);
            return false;
        }
    if (std::getc(r.file) == EOF) {
        fail(r, "file ends after tag %s", tag);
        return false;
    }
    return true;
}

bool tagged_float(asc_reader& r, const char* tag, float& out)
{
    char after[8];
    std::snprintf(after, sizeof after, "%s:", tag);
    return seek_tag(r, tag) && read_float(r, after, out);
}

bool tagged_int(asc_reader& r, const char* tag, int32_t& out)
{
    char after[8];
    std::snprintf(after, sizeof after, "%s:", tag);
    return seek_tag(r, tag) && read_int(r, after, out);
}

bool read_count(asc_reader& r, const char* heading, int32_t& out)
{
    if (!seek_word(r, heading) || !read_int(r, heading, out))
        return false;
    if (out < 0 || out > OBJECT_MAX) {
        fail(r, "%d %s, the object holds 0 to %d", out, heading, OBJECT_MAX);
        return false;
    }
    return true;
}

bool read_name(asc_reader& r, object3d& o)
{
    if (!seek_word(r, "object"))
        return false;
    if (!read_word(r)) {
        fail(r, "file ends where the object name should follow");
        return false;
    }
    if (std::strlen(r.word) > OBJECT_NAME_SIZE - 1) {
        fail(r, "object name %s longer than %d characters", r.word, OBJECT_NAME_SIZE - 1);
        return false;
    }
    std::strcpy(o.name, r.word);
    return true;
}

// "Vertex N <word>" then X, Y, Z (and U, V); the number and the word are discarded.
bool read_vertex(asc_reader& r, object3d& o, int i)
{
    set_item(r, "vertex", i);
    int32_t number;
    object_vertex& v = o.vertices[i];
    if (!seek_word(r, "Vertex") || !read_int(r, "Vertex", number))
        return false;
    if (!read_word(r)) {
        fail(r, "file ends after the vertex number");
        return false;
    }
    if (!tagged_float(r, "X", v.x) || !tagged_float(r, "Y", v.y) || !tagged_float(r, "Z", v.z))
        return false;
    if (o.has_uv == 1 && (!tagged_float(r, "U", v.u) || !tagged_float(r, "V", v.v)))
        return false;
    return true;
}

bool read_face(asc_reader& r, object3d& o, int i)
{
    set_item(r, "face", i);
    int32_t number, a, b, c, ab, bc, ca;
    if (!seek_word(r, "Face") || !read_int(r, "Face", number))
        return false;
    if (!read_word(r)) {
        fail(r, "file ends after the face number");
        return false;
    }
    if (!tagged_int(r, "A", a) || !tagged_int(r, "B", b) || !tagged_int(r, "C", c) ||
        !tagged_int(r, "AB", ab) || !tagged_int(r, "BC", bc) || !tagged_int(r, "CA", ca))
        return false;
    const int32_t corners[3] = {a, b, c};
    for (int32_t k : corners)
        if (k < 0 || k >= o.vertex_count) {
            fail(r, "corner index %d outside the %d vertices", k, o.vertex_count);
            return false;
        }
    object_face& f = o.faces[i];
    f.a = static_cast<uint16_t>(a);
    f.b = static_cast<uint16_t>(b);
    f.c = static_cast<uint16_t>(c);
    // Each flag is kept in 8 bits; only a flag of exactly 1 draws its edge.
    f.edge_ab = static_cast<uint8_t>(ab);
    f.edge_bc = static_cast<uint8_t>(bc);
    f.edge_ca = static_cast<uint8_t>(ca);
    return true;
}

bool read_point(asc_reader& r, float out[3])
{
    return tagged_float(r, "X", out[0]) && tagged_float(r, "Y", out[1]) &&
           tagged_float(r, "Z", out[2]);
}

bool read_camera(asc_reader& r, object3d& o)
{
    r.item = "camera";
    return seek_word(r, "Camera") && seek_word(r, "Position") &&
           read_point(r, o.camera_position) && seek_word(r, "Target") &&
           read_point(r, o.camera_target);
}

bool read_mesh(asc_reader& r, object3d& o)
{
    if (!read_name(r, o) || !read_count(r, "Vertices", o.vertex_count) ||
        !read_count(r, "Faces", o.face_count) || !seek_word(r, "list:"))
        return false;
    for (int i = 0; i < o.vertex_count; ++i)
        if (!read_vertex(r, o, i))
            return false;
    r.item = "";
    if (!seek_word(r, "Face") || !seek_word(r, "list:"))
        return false;
    for (int i = 0; i < o.face_count; ++i)
        if (!read_face(r, o, i))
            return false;
    r.item = "";
    return o.has_camera != 1 || read_camera(r, o);
}

// Integer normal of the face: e1 = B - A and e2 = C - B truncated per component,
// n = e1 x e2, then n / |n| * 256 truncated, so a unit normal has length about 256.
// The products are taken in 64 bits and the sum of squares in 128 so large faces keep
// their true normal; a degenerate face (|n| = 0) gets (0, 0, 0).
void face_normal(const object3d& o, const object_face& f, float out[3])
{
    const object_vertex& A = o.work_vertices[f.a];
    const object_vertex& B = o.work_vertices[f.b];
    const object_vertex& C = o.work_vertices[f.c];
    int64_t e1x = trunc_i32(B.x - A.x), e1y = trunc_i32(B.y - A.y),
            e1z = trunc_i32(B.z - A.z);
    int64_t e2x = trunc_i32(C.x - B.x), e2y = trunc_i32(C.y - B.y),
            e2z = trunc_i32(C.z - B.z);
    int64_t nx = e1y * e2z - e1z * e2y;
    int64_t ny = e1z * e2x - e1x * e2z;
    int64_t nz = e1x * e2y - e1y * e2x;
    __int128 sum = static_cast<__int128>(nx) * nx + static_cast<__int128>(ny) * ny +
                   static_cast<__int128>(nz) * nz;
    if (sum == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    double len = std::sqrt(static_cast<double>(sum));
    out[0] = static_cast<float>(trunc_i32(static_cast<double>(nx) / len * 256.0));
    out[1] = static_cast<float>(trunc_i32(static_cast<double>(ny) / len * 256.0));
    out[2] = static_cast<float>(trunc_i32(static_cast<double>(nz) / len * 256.0));
}

void prepare(object3d& o)
{
    for (int i = 0; i < o.vertex_count; ++i) {
        const object_vertex& v = o.vertices[i];
        object_vertex& w = o.work_vertices[i];
        w.x = v.x;
        w.y = v.y;
        w.z = v.z;
        w.iu = trunc_i32(v.u * 256.0f);
        w.iv = trunc_i32(v.v * 256.0f);
    }
    for (int i = 0; i < o.face_count; ++i)
        face_normal(o, o.faces[i], o.face_normals[i]);
    o.wire_lit = 0;
    o.fill_lit = 0;
    for (int i = 0; i < o.face_count; ++i)
        o.draw_order[i] = i;
}

} // namespace

bool object_load_asc(const char* path, object3d& object)
{
    load_error[0] = 0;
    asc_reader r{};
    r.path = path;
    r.item = "";
    r.file = std::fopen(path, "rb");
    if (r.file == nullptr) {
        fail(r, "cannot open file");
        return false;
    }
    bool ok = read_mesh(r, object);
    std::fclose(r.file);
    if (!ok) {
        if (!r.failed)
            fail(r, "cannot read file");
        return false;
    }
    prepare(object);
    return true;
}

const char* object_load_error()
{
    return load_error;
}
