/*
 * Checks object_load_asc by loading small meshes and comparing the filled record, or the text of
 * object_load_error when the load is refused. Most inputs are strings written to the test's
 * temporary folder; the cube comes from the source tree. Options such as has_uv and has_camera are
 * set on the record before the load, because the loader reads them there. The tests cover the
 * search for words, the conversion of numbers and normals, the limits on names, words and counts,
 * and finally randomly damaged text.
 */
#include "classic/asc_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The flag has to be set before the load, which either reads U and V from the file or leaves them
// as they are.
std::unique_ptr<object3d> make_object(int has_uv = 1)
{
    auto o = std::make_unique<object3d>(); // zeroed, like the demo's static records
    o->has_uv = has_uv;
    return o;
}

// Files are written in binary mode so the bytes match the string exactly. A name used twice
// overwrites the earlier file, which the loops below rely on to reuse one path.
std::string write_file(const std::string& name, const std::string& text)
{
    std::string path = ::testing::TempDir() + "classic_asc_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

const std::string cube_path = std::string(VELMAR_SOURCE_DIR) + "/tests/classic/data/cube.asc";

TEST(ClassicAscLoader, CubeCountsNameOrderAndUv)
{
    auto o = make_object();
    // Both flags start at 1 so the zero checks below show that loading clears them.
    o->wire_lit = o->fill_lit = 1;
    ASSERT_TRUE(object_load_asc(cube_path.c_str(), *o)) << object_load_error();
    EXPECT_STREQ(o->name, "\"Cube\"");
    EXPECT_EQ(o->vertex_count, 8);
    EXPECT_EQ(o->face_count, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(o->draw_order[i], i);
    EXPECT_EQ(o->wire_lit, 0);
    EXPECT_EQ(o->fill_lit, 0);
    EXPECT_STREQ(object_load_error(), "");

    // U and V exactly as the text reads as floats; iu, iv truncated from u * 256.
    const float u[8] = {0.0f, 1.0f, 1.0f, 0.0f, 0.25f, 0.75f, 0.3f, 0.1f};
    const float v[8] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.9f, 0.7f};
    // The products are cut, not rounded: 0.3 * 256 = 76.8 gives 76, 0.1 * 256 = 25.6 gives 25, and
    // 0.7 * 256 = 179.2 gives 179. A coordinate of 1.0 gives 256, one past the largest 8-bit
    // value.
    const int iu[8] = {0, 256, 256, 0, 64, 192, 76, 25};
    const int iv[8] = {0, 0, 256, 256, 128, 128, 230, 179};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(o->vertices[i].u, u[i]) << i;
        EXPECT_EQ(o->vertices[i].v, v[i]) << i;
        EXPECT_EQ(o->work_vertices[i].iu, iu[i]) << i;
        EXPECT_EQ(o->work_vertices[i].iv, iv[i]) << i;
        // The work copy receives the same positions as the source vertices.
        EXPECT_EQ(o->work_vertices[i].x, o->vertices[i].x);
        EXPECT_EQ(o->work_vertices[i].z, o->vertices[i].z);
    }
    EXPECT_EQ(o->vertices[6].x, 50.0f);
    EXPECT_EQ(o->vertices[3].y, 50.0f);
    EXPECT_EQ(o->vertices[0].z, -50.0f);

    // Face 0 is A:0 B:2 C:3 AB:1 BC:1 CA:0 on the z = -50 side: normal (0, 0, -256).
    EXPECT_EQ(o->faces[1].a, 0);
    EXPECT_EQ(o->faces[1].b, 3);
    EXPECT_EQ(o->faces[1].c, 2);
    EXPECT_EQ(o->faces[1].edge_ab, 1);
    EXPECT_EQ(o->faces[1].edge_bc, 1);
    EXPECT_EQ(o->faces[1].edge_ca, 0);
    EXPECT_EQ(o->face_normals[0][0], 0.0f);
    EXPECT_EQ(o->face_normals[0][2], -256.0f);
    // Face 6 looks along +x, and its unit normal times 256 is (256, 0, 0).
    EXPECT_EQ(o->face_normals[6][0], 256.0f);
}

// With has_uv at 0 the U and V tags in the file are passed over, yet the whole-number copies are
// still computed from the values in the record: 0.5 gives 128 and 1.0 gives 256.
TEST(ClassicAscLoader, WithoutUvKeepsEarlierValues)
{
    auto o = make_object(0);
    for (int i = 0; i < 8; ++i) {
        o->vertices[i].u = 0.5f;
        o->vertices[i].v = 1.0f;
    }
    ASSERT_TRUE(object_load_asc(cube_path.c_str(), *o)) << object_load_error();
    EXPECT_EQ(o->vertices[6].u, 0.5f);
    EXPECT_EQ(o->work_vertices[6].iu, 128);
    EXPECT_EQ(o->work_vertices[6].iv, 256);
}

// A right triangle in the z = 0 plane, also the base for the damaged variants further down. Those
// find their place by searching for exact pieces such as "Vertices: 3" or "C:2", so a change of
// wording or spacing here has to be carried over there.
const char* triangle_asc =
    "Named object: \"Tri\"\n"
    "Tri-mesh, Vertices: 3 Faces: 1\n"
    "Vertex list:\n"
    "Vertex 0: X:0 Y:0 Z:0 U:0 V:0\n"
    "Vertex 1: X:10 Y:0 Z:0 U:0 V:0\n"
    "Vertex 2: X:10 Y:10 Z:0 U:0 V:0\n"
    "Face list:\n"
    "Face 0: A:0 B:1 C:2 AB:1 BC:0 CA:258\n";

// Edge A to B is (10, 0, 0) and B to C is (0, 10, 0), so the cross product points along +z; its
// length of 100 is scaled to 256.
TEST(ClassicAscLoader, NormalScaledBy256AndFlagsInEightBits)
{
    auto o = make_object();
    ASSERT_TRUE(object_load_asc(write_file("tri.asc", triangle_asc).c_str(), *o)) << object_load_error();
    EXPECT_EQ(o->face_normals[0][0], 0.0f);
    EXPECT_EQ(o->face_normals[0][1], 0.0f);
    EXPECT_EQ(o->face_normals[0][2], 256.0f);
    // 258 - 256 = 2.
    EXPECT_EQ(o->faces[0].edge_ca, 2); // 258 kept in 8 bits: not 1, so not drawn
}

// Comments, smoothing and material lines, a light section before the object and a
// second object after it: only what is sought next counts.
TEST(ClassicAscLoader, SearchSkipsWhatIsNotSought)
{
    // Each odd spot tests the search: numbers set apart from their tags by blanks, one vertex
    // spread over several lines, and words that belong to no wanted item. The 9000 faces of the
    // second mesh are over the limit, so reading on into it would make the load fail.
    const char* text =
        "; exported mesh with a light and a second mesh\n"
        "Direct light\nPosition:  X:5 Y:6 Z:7\nLight color: Red=1 Green=1 Blue=1\n"
        "Named object: \"Rock\"   ; name follows the word\n"
        "Tri-mesh, Vertices: 3     Faces: 1\n"
        "Mapped\n"
        "Vertex list:\n"
        "Vertex 0:  X:1.5  Y:-2.25 Z:3  U:0.5 V:0.25\n"
        "; a note between the vertices with lower-case words only\n"
        "Vertex 1:  X:  11.5     Y:-2.25 Z:3  U:1 V:0.25\n"
        "Vertex 2:  X:11.5\n  Y:7.75\n  Z:3\n  U:1\n  V:1\n"
        "Face list:\n"
        "Face 0:    A:2 B:1 C:0 AB:1 BC:1 CA:1\n"
        "Material:\"r255g0b0a0\"\n"
        "Smoothing:  1\n"
        "Named object: \"Other\"\nTri-mesh, Vertices: 4000 Faces: 9000\n";
    auto o = make_object();
    ASSERT_TRUE(object_load_asc(write_file("search.asc", text).c_str(), *o)) << object_load_error();
    EXPECT_STREQ(o->name, "\"Rock\"");
    EXPECT_EQ(o->vertex_count, 3);
    EXPECT_EQ(o->face_count, 1);
    EXPECT_EQ(o->vertices[0].x, 1.5f);
    EXPECT_EQ(o->vertices[0].y, -2.25f);
    EXPECT_EQ(o->vertices[1].x, 11.5f);
    EXPECT_EQ(o->vertices[2].y, 7.75f);
    EXPECT_EQ(o->vertices[2].v, 1.0f);
    EXPECT_EQ(o->faces[0].a, 2);
    EXPECT_EQ(o->faces[0].c, 0);
    EXPECT_EQ(o->faces[0].edge_ca, 1);
    // The corners run 2, 1, 0, so with AB = (0, -10) and AC = (-10, -10) the cross product is -100
    // along z, and the normal points to -z.
    EXPECT_EQ(o->face_normals[0][2], -256.0f);
}

// The word read last can satisfy the next search: here the word discarded after the
// last vertex number is "Face", which ends the search for the face heading, so the
// bare "list:" that follows starts the face list.
TEST(ClassicAscLoader, WordInHandSatisfiesTheNextSearch)
{
    const char* text =
        "Named object: \"W\"\nTri-mesh, Vertices: 3 Faces: 1\nVertex list:\n"
        "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:10 Y:0 Z:0\nVertex 2 Face X:10 Y:10 Z:0\n"
        "list:\nFace 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n";
    // The text has no U and V tags, so has_uv must be 0 or the loader would go looking for them.
    auto o = make_object(0);
    ASSERT_TRUE(object_load_asc(write_file("inhand.asc", text).c_str(), *o)) << object_load_error();
    // Vertex 2 still gets its coordinates, although a stray word stands between its number and its
    // tags.
    EXPECT_EQ(o->vertices[2].y, 10.0f);
    EXPECT_EQ(o->faces[0].c, 2);
}

// The camera is read just when has_camera is set before the load. The values also cover a negative
// number, a fraction and the exponent form, where 6e1 reads as 60.
TEST(ClassicAscLoader, CameraSectionWhenAsked)
{
    std::string text = std::string(triangle_asc) +
                       "Camera (35.000000mm lens)\nPosition:  X:1.0 Y:2.0 Z:3.0\n"
                       "Target:  X:-4 Y:5.5 Z:6e1\n";
    std::string path = write_file("camera.asc", text);
    auto o = make_object();
    o->has_camera = 1;
    ASSERT_TRUE(object_load_asc(path.c_str(), *o)) << object_load_error();
    EXPECT_EQ(o->camera_position[0], 1.0f);
    EXPECT_EQ(o->camera_position[2], 3.0f);
    EXPECT_EQ(o->camera_target[0], -4.0f);
    EXPECT_EQ(o->camera_target[1], 5.5f);
    EXPECT_EQ(o->camera_target[2], 60.0f);

    // The same file without the flag loads as well and leaves the camera at the zeros the record
    // started with.
    auto plain = make_object();
    ASSERT_TRUE(object_load_asc(path.c_str(), *plain));
    EXPECT_EQ(plain->camera_position[0], 0.0f);
}

// The second load happens while the first record is still in use. Vertex 1 has x = 50 in the cube
// and x = 10 in the triangle, so a shared vertex array would show in the last check.
TEST(ClassicAscLoader, TwoRecordsShareNothing)
{
    auto a = make_object(), b = make_object();
    ASSERT_TRUE(object_load_asc(cube_path.c_str(), *a));
    ASSERT_TRUE(object_load_asc(write_file("tri2.asc", triangle_asc).c_str(), *b));
    EXPECT_STREQ(a->name, "\"Cube\"");
    EXPECT_STREQ(b->name, "\"Tri\"");
    EXPECT_EQ(a->vertex_count, 8);
    EXPECT_EQ(a->vertices[1].x, 50.0f);
}

// The three points lie on one line, so the cross product is zero and has no length to divide by. A
// NaN from such a division would fail the comparison, as NaN equals nothing.
TEST(ClassicAscLoader, DegenerateFaceGetsZeroNormal)
{
    const char* text =
        "Named object: \"Line\"\nTri-mesh, Vertices: 3 Faces: 1\nVertex list:\n"
        "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:5 Y:5 Z:5\nVertex 2: X:10 Y:10 Z:10\n"
        "Face list:\nFace 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n";
    auto o = make_object(0);
    ASSERT_TRUE(object_load_asc(write_file("degenerate.asc", text).c_str(), *o)) << object_load_error();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(o->face_normals[0][k], 0.0f);
}

TEST(ClassicAscLoader, LongestNameAndWordFit)
{
    // The quotes count toward the length: 17 letters and 2 quotes make 19.
    std::string name = "\"" + std::string(17, 'n') + "\""; // 19 characters
    std::string word(99, 'w');
    // The triangle's own first line is cut off by its length and replaced with the long name. One
    // more character in either the word or the name is refused, as the last two cases of the
    // bad-input table show.
    std::string text = "; " + word + "\nNamed object: " + name + "\n" +
                       std::string(triangle_asc).substr(std::strlen("Named object: \"Tri\"\n"));
    auto o = make_object();
    ASSERT_TRUE(object_load_asc(write_file("limits.asc", text).c_str(), *o)) << object_load_error();
    EXPECT_EQ(std::string(o->name), name);
}

// One faulty text, a label to identify it in failure output, and a piece the error message has to
// contain.
struct bad_case {
    const char* label;
    std::string text;
    const char* reason; // part of the message
};

// Changes the first match only. When nothing matches, the check records a failure and
// string::replace then throws for the position npos, so a stale pattern cannot pass as a test of
// the unchanged text.
std::string replace(std::string s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

TEST(ClassicAscLoader, BadInputFailsWithFileAndReason)
{
    const std::string tri = triangle_asc;
    // The cut-off cases keep what stands before a marker. For "tag Z" the marker begins at the Z
    // of vertex 1, so the file ends just after its Y value. For the index cases, three vertices
    // allow corners 0 to 2, which makes 3 the first bad index above and -1 the first below.
    const bad_case cases[] = {
        {"empty", "", "file ends while looking for \"object\""},
        {"no name", "Named object:", "file ends where the object name should follow"},
        {"ends in counts", "Named object: \"T\"\nTri-mesh, Vertices: 3", "file ends while looking for \"Faces\""},
        {"count missing", "Named object: \"T\"\nTri-mesh, Vertices:", "file ends where a number should follow"},
        {"ends in vertices", tri.substr(0, tri.find("Vertex 2")), "vertex 2"},
        {"ends in a tag", tri.substr(0, tri.find("Z:0 U:0 V:0\nVertex 2")), "tag Z"},
        {"ends before the uv", tri.substr(0, tri.find("U:0 V:0\nVertex 1")), "tag U"},
        {"ends in faces", tri.substr(0, tri.find("CA:")), "tag CA"},
        {"no face list", tri.substr(0, tri.find("Face list")), "\"Face\""},
        {"too many vertices", replace(tri, "Vertices: 3", "Vertices: 4097"), "4097 Vertices"},
        {"too many faces", replace(tri, "Faces: 1", "Faces: 5000"), "5000 Faces"},
        {"negative count", replace(tri, "Faces: 1", "Faces: -1"), "-1 Faces"},
        {"huge count", replace(tri, "Vertices: 3", "Vertices: 99999999999"), "out of range"},
        {"index too large", replace(tri, "C:2", "C:3"), "corner index 3 outside the 3 vertices"},
        {"negative index", replace(tri, "A:0", "A:-1"), "corner index -1"},
        {"bad float", replace(tri, "Y:0 Z:0 U:0 V:0\nVertex 1", "Y:zero Z:0"), "expected a number after Y:"},
        {"bad integer", replace(tri, "B:1", "B:x"), "expected a whole number after B:"},
        {"long word", "; " + std::string(100, 'w') + "\n" + tri, "word longer than 99 characters"},
        {"long name", replace(tri, "\"Tri\"", "\"" + std::string(18, 'n') + "\""), "longer than 19 characters"},
    };
    for (const bad_case& c : cases) {
        std::string path = write_file("bad.asc", c.text);
        auto o = make_object();
        EXPECT_FALSE(object_load_asc(path.c_str(), *o)) << c.label;
        std::string message = object_load_error();
        // rfind with start position 0 can match at the very beginning only, so this checks that
        // the message starts with the path.
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << c.label << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.label << ": " << message;
    }
}

// Damaged copies of the cube (cut short, characters overwritten with digits, signs,
// tag letters and blanks) either load within the record's limits or fail with a reason.
TEST(ClassicAscLoader, DamagedFilesLoadSafelyOrFail)
{
    FILE* f = std::fopen(cube_path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string cube;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        cube.append(buf, n);
    std::fclose(f);
    const char alphabet[] = "0123456789-+.eABCXYZUV: \n\"F";
    // A constant seed repeats the same damage on each run with the same C library, so a failing
    // round can be found again.
    std::srand(99);
    for (int k = 0; k < 300; ++k) {
        std::string text = cube;
        // The loop counts down to 0 inclusive, so a text gets 1 to 6 overwrites. The -1 on the
        // alphabet's size leaves out its terminating zero.
        for (int m = std::rand() % 6; m >= 0; --m)
            text[std::rand() % text.size()] = alphabet[std::rand() % (sizeof alphabet - 1)];
        // Every third round is also cut to a length between 0 and one less than its size, so an
        // empty file is possible.
        if (k % 3 == 0)
            text.resize(std::rand() % text.size());
        auto o = make_object();
        if (object_load_asc(write_file("damaged.asc", text).c_str(), *o)) {
            // These stop the test at once, because the loop below indexes faces by face_count.
            ASSERT_LE(o->vertex_count, OBJECT_MAX);
            ASSERT_LE(o->face_count, OBJECT_MAX);
            // A corner equal to vertex_count would already point past the loaded vertices.
            for (int i = 0; i < o->face_count; ++i)
                ASSERT_LT(std::max({o->faces[i].a, o->faces[i].b, o->faces[i].c}), o->vertex_count);
        } else {
            ASSERT_NE(std::string(object_load_error()).find("damaged.asc: "), std::string::npos);
        }
    }
}

// Opening fails before anything is parsed, and the message still has the form of path, colon,
// reason.
TEST(ClassicAscLoader, MissingFileFails)
{
    auto o = make_object();
    EXPECT_FALSE(object_load_asc("no/such/mesh.asc", *o));
    EXPECT_STREQ(object_load_error(), "no/such/mesh.asc: cannot open file");
}

} // namespace
