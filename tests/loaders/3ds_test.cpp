// The 3DS loader: chunk walk, editor and keyframer chunks on a fixture made by the
// project's chunk writer, and every kind of damage to copies of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "loaders/scene_fixture.h"
#include "scene/vescene.h"

namespace {

// What one load from memory gives: its return value and the text it printed. Tests check the text
// as well as the scene, because the loader reports fatal errors on standard output and warnings on
// standard error.
struct load_result {
    bool ok;
    std::string out; // standard output during the load
    std::string err; // standard error (warnings)
};

// Loads bytes into a scene the caller owns, so the scene can be examined after the local loader is
// gone. Both output streams are captured around the call; captures can't be nested, so no other
// may be open here.
load_result load_mem(vescene& scene, const std::vector<uint8_t>& bytes)
{
    sceneloader_3ds loader;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = loader.load_stream(&scene, bytes.data(), bytes.size());
    std::fflush(stdout);
    load_result r{ok, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return r;
}

std::string temp_path(const char* name)
{
    return testing::TempDir() + name;
}

// Returns what the scene prints about itself, as one string that can be compared between two
// loads. It opens its own stdout capture, so an earlier one must be closed first.
std::string debug_text(const vescene& scene)
{
    testing::internal::CaptureStdout();
    scene.debug();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Builds a main chunk holding one small chunk for each id. Each child is a 6-byte header and a
// 4-byte value, 10 bytes, so one id makes a main chunk of length 16.
chunk3ds_writer main_only(std::initializer_list<uint16_t> ids)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    for (uint16_t id : ids) {
        w.begin(id);
        w.u32(1);
        w.end();
    }
    w.end();
    return w;
}

void expect_vec(const vector3d& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

} // namespace

TEST(chunk_names, table_has_seventy_rows_searched_in_order)
{
    EXPECT_EQ(sceneloader_3ds::chunk_name_count(), 70);
    EXPECT_STREQ(sceneloader_3ds::chunk_name(0x4D4D), "CHUNK3DS_MAIN");
    EXPECT_STREQ(sceneloader_3ds::chunk_name(0xA030), "CHUNK3DS_MAT_SPECULAR");
    EXPECT_STREQ(sceneloader_3ds::chunk_name(0xB009), "CHUNK3DS_KFCURTIME");
    EXPECT_STREQ(sceneloader_3ds::chunk_name(0xB030), "CHUNK3DS_NODE_ID");
    // An id without a row gives null, not a placeholder text, so the result must be checked before
    // it is printed.
    EXPECT_EQ(sceneloader_3ds::chunk_name(0x4150), nullptr);
}

TEST(load_3ds, rejects_a_file_that_is_not_3ds)
{
    chunk3ds_writer w = main_only({0x0002});
    // Only the first id changes; the lengths stay right, so the id alone must cause the refusal.
    w.patch_u16(0, 0x4D4C);
    vescene scene;
    load_result r = load_mem(scene, w.data);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.out, "A critical error occured: File is not in autodesk 3dstudio format!\n");
    EXPECT_EQ(scene.mesh_count + scene.camera_count + scene.light_count + scene.node_count, 0);
}

TEST(load_3ds, version_and_master_scale_only_loads_an_empty_scene)
{
    vescene scene;
    load_result r = load_mem(scene, main_only({0x0002, 0x0100}).data);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(scene.mesh_count, 0);
}

TEST(load_3ds, unknown_chunk_in_main_is_skipped_and_the_next_read)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    // This unknown chunk is 14 bytes long and is passed over by that length; otherwise its payload
    // would be taken for the next header.
    w.begin(0x7777);
    w.u32(1);
    w.u32(2);
    w.end();
    w.begin(0x3D3D);
    w.begin(0x2100);
    w.begin(0x0010);
    w.floats({0.5f, 0.25f, 0.125f});
    w.end();
    w.end();
    w.end();
    w.end();
    vescene scene;
    EXPECT_TRUE(load_mem(scene, w.data).ok);
    EXPECT_FLOAT_EQ(scene.ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(scene.ambient[2], 0.125f);
}

TEST(load_3ds, known_chunk_lines_give_the_offset_after_the_header)
{
    chunk3ds_writer w = main_only({0x0002});
    // The log switches are global. They are put back right after the load, before any check, since
    // other tests expect an empty output.
    log_switches saved = log_state;
    log_state = {true, LOG_NOTE, false, true, nullptr};
    vescene scene;
    load_result r = load_mem(scene, w.data);
    log_state = saved;
    EXPECT_TRUE(r.ok);
    // The main header ends at offset 6. Its child's header starts there and ends at 12. Each line
    // gives the position after the header, but a length that includes it.
    EXPECT_EQ(r.out, "[N] Known chunk CHUNK3DS_MAIN (0x4D4D) with length 16 at ofs 6\n"
                     "[N] Known chunk CHUNK3DS_M3D_VERSION (0x2) with length 10 at ofs 12\n");
}

// Loads the complete fixture file afresh for each test, so a test may follow pointers into its own
// scene without seeing another's changes. The bytes stay in w for tests that save them again.
class fixture_load : public testing::Test {
protected:
    void SetUp() override
    {
        w = fixture3ds::build();
        r = load_mem(scene, w.data);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // scene without checking r.ok.
        ASSERT_TRUE(r.ok) << r.out;
    }
    chunk3ds_writer w;
    vescene scene;
    load_result r;
};

TEST_F(fixture_load, good_file_loads_without_warnings)
{
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(scene.mesh_count, 3); // box, and the empty meshes of the two dummy instances
    EXPECT_EQ(scene.camera_count, 3);
    EXPECT_EQ(scene.light_count, 1);
    EXPECT_EQ(scene.material_count, 3);
    EXPECT_EQ(scene.node_count, 10);
    EXPECT_FLOAT_EQ(scene.ambient[1], 0.3f);
}

// The translation is subtracted from each vertex after both have had y and z exchanged. For the
// first vertex, 1 - 10 = -9, 3 - 30 = -27 and 2 - 20 = -18.
TEST_F(fixture_load, mesh_vertices_are_swapped_and_moved_by_the_matrix_translation)
{
    scene_mesh* box = scene.find_mesh("box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->vertex_count, 4);
    // (1, 2, 3) is held as (1, 3, 2); the translation (10, 20, 30) swapped is (10, 30, 20).
    expect_vec(box->vertices[0], -9, -27, -18);
    expect_vec(box->vertices[2], 4 - 10, -30, -20);
    // Coordinates lie in pairs, so entry 2 is u of vertex 1 and entry 7 is v of vertex 3.
    EXPECT_FLOAT_EQ(box->uv[2], 1.0f);
    EXPECT_FLOAT_EQ(box->uv[7], 0.75f);
    EXPECT_EQ(box->render_mode, 0u); // the scene's mode, which the test left at 0
}

TEST_F(fixture_load, faces_and_material_groups_after_a_smoothing_group)
{
    scene_mesh* box = scene.find_mesh("box");
    ASSERT_EQ(box->face_count, 2);
    EXPECT_EQ(box->faces[1].a, 0);
    EXPECT_EQ(box->faces[1].b, 2);
    EXPECT_EQ(box->faces[1].c, 3);
    EXPECT_EQ(box->faces[1].material, scene.find_material("red"));
    // "later" is defined after the mesh: its group assigns nothing.
    EXPECT_EQ(box->faces[0].material, nullptr);
}

TEST_F(fixture_load, materials)
{
    scene_material* red = scene.find_material("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->ambient[2], 30);
    EXPECT_EQ(red->diffuse[0], 200);
    EXPECT_EQ(red->specular[1], 255);
    EXPECT_EQ(red->shininess, 50);
    // 40 % takes 100 from 255, which is 2.5 per percent; a factor of 2.55 would leave 153.
    EXPECT_EQ(red->alpha, 155); // transparency 40 %
    EXPECT_EQ(red->has_map[MAP_TEXTURE], 1);
    EXPECT_STREQ(red->maps[MAP_TEXTURE].file, "tex.tga");
    EXPECT_EQ(red->maps[MAP_TEXTURE].percent, 75);
    EXPECT_EQ(red->has_map[MAP_BUMP], 0);
    EXPECT_EQ(scene.find_material("blue")->alpha, 255);
    EXPECT_EQ(scene.find_material("later")->alpha, 5); // 255 - 250
}

namespace {

// One material whose diffuse colour chunk holds the given sub-chunks.
struct colour_sub {
    uint16_t id;
    std::vector<float> floats;   // written as 32-bit floats when not empty
    std::vector<uint8_t> bytes;  // otherwise these bytes
};

// Wraps the sub-chunks in the nesting a material needs: main, editor, material, then name and
// diffuse colour. The name goes first, because a colour that arrives without a named material is
// skipped with a warning.
chunk3ds_writer material_with_diffuse(std::initializer_list<colour_sub> subs)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.cstring("m");
    w.end();
    w.begin(0xA020);
    for (const colour_sub& c : subs) {
        w.begin(c.id);
        for (float f : c.floats)
            w.f32(f);
        for (uint8_t b : c.bytes)
            w.u8(b);
        w.end();
    }
    w.end();
    fixture3ds::colour24(w, 0xA030, 7, 8, 9); // the chunk after it is still read
    w.end();
    w.end();
    w.end();
    return w;
}

} // namespace

TEST(load_3ds, material_colours_from_byte_and_float_sub_chunks)
{
    // Floats 0..1 are clamped and scaled to 0..255, rounded to the nearest; bytes
    // are taken as they are; only the first sub-chunk counts.
    struct row {
        const char* what;
        std::initializer_list<colour_sub> subs;
        // The expected bytes. 0.65 * 255 = 165.75 gives 166 and 0.5 * 255 = 127.5 goes up to 128,
        // while 0.998 * 255 = 254.49 stays at 254. A value that is not a number must come out as
        // 0.
        int r, g, b;
    } rows[] = {
        {"24-bit", {{0x0011, {}, {240, 167, 38}}}, 240, 167, 38},
        {"gamma-corrected 24-bit", {{0x0012, {}, {1, 2, 3}}}, 1, 2, 3},
        {"float", {{0x0010, {0.65f, 0.29f, 0.0f}, {}}}, 166, 74, 0},
        {"gamma-corrected float", {{0x0013, {1.0f, 0.5f, 0.002f}, {}}}, 255, 128, 1},
        {"float out of range", {{0x0010, {-0.5f, 1.5f, std::nanf("")}, {}}}, 0, 255, 0},
        {"float just under a half step", {{0x0010, {0.998f, 1.0f / 255.0f, 0.0019f}, {}}}, 254, 1, 0},
        {"24-bit then its gamma-corrected twin", {{0x0011, {}, {10, 20, 30}}, {0x0012, {}, {40, 50, 60}}}, 10, 20, 30},
        {"float then 24-bit", {{0x0010, {0.2f, 0.4f, 0.6f}, {}}, {0x0011, {}, {1, 1, 1}}}, 51, 102, 153},
    };
    for (const row& c : rows) {
        vescene scene;
        load_result r = load_mem(scene, material_with_diffuse(c.subs).data);
        ASSERT_TRUE(r.ok) << c.what << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.what;
        scene_material* m = scene.find_material("m");
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->diffuse[0], c.r) << c.what;
        EXPECT_EQ(m->diffuse[1], c.g) << c.what;
        EXPECT_EQ(m->diffuse[2], c.b) << c.what;
        // The blue 9 of the following chunk shows that the walk resumed at the right offset.
        EXPECT_EQ(m->specular[2], 9) << c.what;
    }
}

TEST(load_3ds, a_float_colour_too_short_for_its_data_is_skipped)
{
    vescene scene;
    // Two floats are 8 bytes where a colour takes three, 12 bytes. The sub-chunk is dropped whole,
    // so even red stays 0 though its float was present.
    load_result r = load_mem(scene, material_with_diffuse({{0x0010, {0.5f, 0.5f}, {}}}).data);
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_NE(r.err.find("too short for its data (12 bytes wanted, 8 left)"), std::string::npos) << r.err;
    scene_material* m = scene.find_material("m");
    EXPECT_EQ(m->diffuse[0], 0);
    EXPECT_EQ(m->specular[2], 9);
}

TEST_F(fixture_load, lights_keep_file_order_and_spotlight_data)
{
    scene_light* l = scene.light_head;
    expect_vec(l->position, 1, 2, 3);
    EXPECT_FLOAT_EQ(l->color[1], 0.5f);
    EXPECT_EQ(l->spot, 1u);
    EXPECT_FLOAT_EQ(l->spot_target[2], 7.0f);
    EXPECT_FLOAT_EQ(l->hotspot, 30.0f);
    EXPECT_FLOAT_EQ(l->falloff, 45.0f);
    EXPECT_EQ(l->cast_shadows, 1);
}

TEST_F(fixture_load, cameras_swap_y_and_z)
{
    scene_camera* c = scene.camera_head;
    EXPECT_STREQ(c->name, "cam");
    expect_vec(c->position, 0, 50, -100);
    expect_vec(c->target, 0, 0, 0);
    EXPECT_FLOAT_EQ(c->lens, 35.0f);
    EXPECT_FLOAT_EQ(c->next->bank, 5.0f);
    EXPECT_STREQ(c->next->next->name, "cam3");
}

// Three children and seven roots make up the ten nodes. The tree is built from the parent ids, and
// siblings stay in file order. Walking the chain to its null end shows that no further root was
// added.
TEST_F(fixture_load, keyframer_segment_and_node_tree)
{
    EXPECT_EQ(scene.start_frame, 0);
    EXPECT_EQ(scene.end_frame, 100);
    vekey_node* box = scene.first_root;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, 0);
    EXPECT_EQ(box->parent_id, NODE_NO_PARENT);
    EXPECT_EQ(box->mesh, scene.find_mesh("box"));
    // Children of the box in file order: the dummy (1), the light (4), the second dummy (8).
    ASSERT_NE(box->first_child, nullptr);
    EXPECT_EQ(box->first_child->id, 1);
    EXPECT_EQ(box->first_child->next->id, 4);
    EXPECT_EQ(box->last_child->id, 8);
    // Roots: box, camera, camera target, spotlight, ambient, light target, morpher.
    const unsigned short roots[] = {0, 2, 3, 5, 6, 7, 9};
    vekey_node* n = scene.first_root;
    for (unsigned short id : roots) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->id, id);
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
}

// Nodes find their objects by name. A dummy uses its instance name: with no mesh of that name an
// empty one is made, otherwise the existing mesh is shared, so two nodes may point to the same
// mesh.
TEST_F(fixture_load, links_by_name_and_dummy_instances)
{
    vekey_node* box = scene.first_root;
    vekey_node* dummy = box->first_child;
    EXPECT_STREQ(dummy->name, "$$$DUMMY");
    ASSERT_NE(dummy->mesh, nullptr);
    EXPECT_STREQ(dummy->mesh->name, "dummy01");
    EXPECT_EQ(dummy->mesh->vertex_count, 0);
    EXPECT_EQ(box->last_child->mesh, scene.find_mesh("box")); // an existing mesh is found first
    vekey_node* cam = box->next;
    EXPECT_EQ(cam->type, NODE_CAMERA);
    EXPECT_EQ(cam->camera, scene.camera_head);
    EXPECT_EQ(cam->next->type, NODE_CAMERA_TARGET);
    EXPECT_EQ(cam->next->camera, scene.camera_head);
    EXPECT_EQ(box->first_child->next->light, scene.light_head);
    vekey_node* ambient = scene.find_node(6, scene.first_root->next->next->next->next);
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->type, NODE_AMBIENT);
    EXPECT_EQ(ambient->mesh, nullptr);
}

TEST_F(fixture_load, tracks)
{
    vekey_node* box = scene.first_root;
    expect_vec(box->pivot, 4, 6, 5);
    ASSERT_EQ(box->pos_count, 2);
    EXPECT_FLOAT_EQ(box->pos_keys[0].tension, 0.5f);
    EXPECT_FLOAT_EQ(box->pos_keys[0].continuity, 0.0f);
    EXPECT_FLOAT_EQ(box->pos_keys[0].ease_from, 0.0f);
    expect_vec(box->pos_keys[0].value, 1, 3, 2);
    EXPECT_EQ(box->pos_keys[1].frame, 100);
    EXPECT_FLOAT_EQ(box->pos_keys[1].ease_to, 0.25f);
    EXPECT_FLOAT_EQ(box->pos_keys[1].ease_from, 0.75f);
    ASSERT_EQ(box->rot_count, 2);
    EXPECT_FLOAT_EQ(box->rot_keys[0].angle, 0.5f);
    EXPECT_FLOAT_EQ(box->rot_keys[1].angle, 0.75f);
    // Orientation: the product of turns by 0.5 and then by the running 0.75 about z.
    EXPECT_NEAR(box->rot_keys[1].orientation.w, std::cos(1.25f / 2), 1e-6);
    // Turns about one axis add up, 0.5 + 0.75 = 1.25, and a quaternion holds half the angle: cos
    // 0.625 = 0.810963 and sin 0.625 = 0.585097.
    EXPECT_NEAR(box->rot_keys[1].orientation.z, std::sin(1.25f / 2), 1e-6);
    expect_vec(box->rot_keys[1].axis, 0, 0, 1); // not swapped
    EXPECT_EQ(box->scale_count, 1);
    vekey_node* cam = box->next;
    ASSERT_EQ(cam->fov_count, 1);
    EXPECT_FLOAT_EQ(cam->fov_keys[0].value, 45.0f);
    ASSERT_EQ(cam->roll_count, 1);
    EXPECT_FLOAT_EQ(cam->roll_keys[0].value, 5.0f);
    vekey_node* spot = scene.find_node(5, cam->next->next);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->hotspot_count, 1);
    EXPECT_EQ(spot->falloff_count, 1);
    vekey_node* morpher = scene.last_root;
    ASSERT_EQ(morpher->morph_count, 1);
    EXPECT_STREQ(morpher->morph_keys[0].name, "box");
    EXPECT_EQ(box->first_child->next->color_count, 1);
}

TEST_F(fixture_load, every_rotation_key_prints_a_rot_line)
{
    // The first line is the first key's quaternion, w first: its angle 0.5 gives cos 0.25 =
    // 0.968912 and sin 0.25 = 0.247404. Position 0 means nothing else is printed before it; the
    // second check wants at least one more line.
    EXPECT_EQ(r.out.find("ROT: (0.968912, 0.000000, 0.000000, 0.247404)\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("\nROT: ("), std::string::npos);
}

TEST_F(fixture_load, disk_and_memory_give_the_same_scene)
{
    std::string path = temp_path("fixture.3ds");
    ASSERT_TRUE(w.save(path));
    vescene from_disk;
    sceneloader_3ds loader;
    testing::internal::CaptureStdout();
    bool ok = loader.load_file(&from_disk, path.c_str());
    // The capture only keeps the ROT lines off the console. It has to end before debug_text opens
    // its own.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    EXPECT_EQ(debug_text(from_disk), debug_text(scene));
    scene_mesh* a = from_disk.find_mesh("box");
    scene_mesh* b = scene.find_mesh("box");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a->vertices[i].x, b->vertices[i].x);
        EXPECT_EQ(a->vertices[i].z, b->vertices[i].z);
    }
    std::remove(path.c_str());
}

TEST(load_3ds, missing_file)
{
    vescene scene;
    sceneloader_3ds loader;
    testing::internal::CaptureStdout();
    bool ok = loader.load_file(&scene, "/nonexistent/x.3ds");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A critical error occured: Unable to load scene file\n");
    EXPECT_FALSE(ok);
}

// ---- damage

namespace {

// One way to damage the fixture and the outcome it must have. apply is a plain function pointer,
// so its lambdas can't capture; they find their target in the writer they are given.
struct damage_case {
    const char* what;
    void (*apply)(chunk3ds_writer& w);
    bool loads;           // false: the load fails with a critical line
    const char* message;  // part of the critical line or of the warning
};

// Overwrites a chunk's length field, which sits after the 2-byte id, and leaves the data as it
// was, so the length no longer fits what follows.
void patch_length(chunk3ds_writer& w, uint16_t id, uint32_t length)
{
    w.patch_u32(w.find(id) + 2, length);
}

// Wrong lengths and missing data end the load, because the walk depends on them: a length of 0
// would never move it on. Wrong counts, indices or order inside a well-formed chunk cost only that
// piece and a warning. In a face array, 6 header bytes and a 2-byte count come before 8-byte
// faces, so + 8 + 8 + 4 is c of face 1.
const damage_case damage_cases[] = {
    {"chunk length below its header", [](chunk3ds_writer& w) { patch_length(w, 0x4110, 3); }, false,
     "has length 3, less than its own 6-byte header"},
    {"zero chunk length", [](chunk3ds_writer& w) { patch_length(w, 0xB013, 0); }, false, "has length 0"},
    {"chunk beyond its parent",
     [](chunk3ds_writer& w) { patch_length(w, 0x4160, w.length_at(w.find(0x4160)) + 40); }, false,
     "runs past the end of its parent"},
    {"main chunk beyond the data", [](chunk3ds_writer& w) { patch_length(w, 0x4D4D, w.length_at(0) + 100); },
     false, "cut short"},
    {"file cut short", [](chunk3ds_writer& w) { w.data.resize(w.data.size() / 2); }, false, "cut short"},
    {"vertex count beyond the chunk", [](chunk3ds_writer& w) { w.patch_u16(w.find(0x4110) + 6, 400); }, true,
     "promises 400 vertices but holds 4"},
    {"face count beyond the chunk", [](chunk3ds_writer& w) { w.patch_u16(w.find(0x4120) + 6, 5000); }, true,
     "promises 5000 faces"},
    {"face index at the vertex count", [](chunk3ds_writer& w) { w.patch_u16(w.find(0x4120) + 8 + 8 + 4, 4); },
     true, "kept as empty faces"},
    {"texture vertex count beyond the chunk", [](chunk3ds_writer& w) { w.patch_u16(w.find(0x4140) + 6, 5); },
     true, "promise 5 entries but hold 4"},
    {"material group face index at the face count", [](chunk3ds_writer& w) {
         size_t at = w.find(0x4130);
         // The first face index lies past the 6-byte header, the 4 bytes of "red" with its
         // terminator and the 2-byte count. With 2 faces, 2 is the first bad value.
         w.patch_u16(at + 6 + 4 + 2, 2);
     },
     true, "names 1 faces at or past the 2 faces"},
    {"node record before any node",
     [](chunk3ds_writer& w) {
         // The box node's header becomes an unknown chunk: its pivot and tracks come first.
         w.patch_u16(w.find(0xB010), 0x7777);
     },
     true, "comes before any node"},
};

class damage : public testing::TestWithParam<damage_case> {};

} // namespace

// Checks both outcomes. A load that goes on must warn on standard error and print no critical
// line; one that stops must print a critical line that names the memory image. Either way, the
// message has to name the damage.
TEST_P(damage, is_handled_in_bounds)
{
    const damage_case& c = GetParam();
    chunk3ds_writer w = fixture3ds::build();
    c.apply(w);
    vescene scene;
    load_result r = load_mem(scene, w.data);
    EXPECT_EQ(r.ok, c.loads) << c.what << "\n" << r.out << r.err;
    if (c.loads) {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.find("A critical error occured"), std::string::npos) << r.out;
    } else {
        EXPECT_NE(r.out.find("A critical error occured: memory image: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << ": " << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, damage, testing::ValuesIn(damage_cases));

// Two damages at once must not add up: the vertex count falls back to the 4 vertices held, and the
// bad face is judged against that.
TEST(load_3ds_damage, bad_pieces_are_dropped_and_the_rest_kept)
{
    chunk3ds_writer w = fixture3ds::build();
    w.patch_u16(w.find(0x4120) + 8 + 8 + 4, 9); // face 1's c names vertex 9 of 4
    w.patch_u16(w.find(0x4110) + 6, 400);       // 400 vertices promised, 4 held
    vescene scene;
    load_result r = load_mem(scene, w.data);
    ASSERT_TRUE(r.ok);
    scene_mesh* box = scene.find_mesh("box");
    EXPECT_EQ(box->vertex_count, 4);
    EXPECT_EQ(box->face_count, 2);
    // The whole face is emptied but keeps its place, since material groups refer to faces by
    // number.
    EXPECT_EQ(box->faces[1].a, 0);
    EXPECT_EQ(box->faces[1].c, 0);
    EXPECT_EQ(box->faces[1].material, scene.find_material("red")); // numbering kept
    EXPECT_EQ(scene.camera_count, 3);
    EXPECT_EQ(scene.node_count, 10);
}

TEST(load_3ds, faces_before_their_points_are_kept_and_checked_with_the_whole_mesh)
{
    // A mesh of 3 vertices and 2 faces with a material group, its point array before
    // or after its face array (or missing); face indices are checked at the end.
    struct row {
        const char* what;
        bool points_first, points;
        uint16_t last_index; // face 1's c
        int faces;
        const char* warning; // empty: none
    } rows[] = {
        {"points first", true, true, 2, 2, ""},
        {"faces first", false, true, 2, 2, ""},
        {"faces first, an index past the points", false, true, 3, 2, "1 faces of mesh 'm' name vertices at or past its 3"},
        {"faces and no points", false, false, 2, 0, "mesh 'm' has 2 faces but no vertices; the faces are dropped"},
    };
    for (const row& c : rows) {
        chunk3ds_writer w;
        w.begin(0x4D4D);
        w.begin(0x3D3D);
        w.begin(0xAFFF);
        w.begin(0xA000);
        w.cstring("red");
        w.end();
        w.end();
        w.begin(0x4000);
        w.cstring("m");
        w.begin(0x4100);
        auto points = [&] {
            w.begin(0x4110);
            w.u16(3);
            w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
            w.end();
        };
        if (c.points_first)
            points();
        w.begin(0x4120);
        w.u16(2);
        // Each face is three indices and a flag word: (0, 1, 2) and (0, 2, 1).
        for (uint16_t v : {0, 1, 2, 0, 0, 2, 1, 0})
            w.u16(v);
        // The material group sits inside the face array, after the faces, and names one face,
        // number 1.
        w.begin(0x4130);
        w.cstring("red");
        w.u16(1);
        w.u16(1);
        w.end();
        w.end();
        // Offset 20 is face 1's c: 6 header bytes, 2 for the count, 8 for face 0, 4 for a and b.
        // The patch has to come after the faces are written.
        w.patch_u16(w.find(0x4120) + 6 + 2 + 8 + 4, c.last_index);
        if (!c.points_first && c.points)
            points();
        w.end();
        w.end();
        w.end();
        w.end();
        vescene scene;
        load_result r = load_mem(scene, w.data);
        ASSERT_TRUE(r.ok) << c.what << "\n" << r.out;
        scene_mesh* m = scene.find_mesh("m");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->vertex_count, c.points ? 3 : 0) << c.what;
        ASSERT_EQ(m->face_count, c.faces) << c.what;
        if (c.warning[0] == '\0')
            EXPECT_EQ(r.err, "") << c.what;
        else
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.what << ": " << r.err;
        if (c.faces == 0)
            continue;
        EXPECT_EQ(m->faces[0].a, 0) << c.what;
        EXPECT_EQ(m->faces[0].b, 1) << c.what;
        EXPECT_EQ(m->faces[0].c, 2) << c.what;
        // With c = 3 of 3 vertices the face is emptied, so b turns to 0 too; with c = 2 it stays
        // (0, 2, 2).
        EXPECT_EQ(m->faces[1].b, c.last_index < 3 ? 2 : 0) << c.what;
        EXPECT_EQ(m->faces[1].c, c.last_index < 3 ? c.last_index : 0) << c.what;
        EXPECT_EQ(m->faces[1].material, scene.find_material("red")) << c.what;
    }
}

TEST(load_3ds_damage, texture_vertices_beyond_the_vertex_count_are_dropped)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    w.begin(0x4000);
    w.cstring("m");
    w.begin(0x4100);
    w.begin(0x4110);
    w.u16(2);
    w.floats({1, 2, 3, 4, 5, 6});
    w.end();
    w.begin(0x4140);
    // Four coordinate pairs against two vertices: the pairs for vertices 0 and 1 are kept, ending
    // with uv[3] = 0.4.
    w.u16(4);
    w.floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
    w.end();
    w.begin(0x4165); // after the texture vertices, still read
    w.u8(3);
    w.end();
    w.end();
    w.end();
    w.end();
    w.end();
    vescene scene;
    load_result r = load_mem(scene, w.data);
    ASSERT_TRUE(r.ok) << r.out;
    scene_mesh* m = scene.mesh_head;
    EXPECT_EQ(m->vertex_count, 2);
    EXPECT_FLOAT_EQ(m->uv[3], 0.4f);
    EXPECT_NE(r.err.find("4 mapping coordinates for 2 vertices"), std::string::npos) << r.err;
}

TEST(load_3ds_damage, names_without_a_terminator_inside_their_chunk_are_skipped)
{
    // A material name and a node name that run to the end of their chunks.
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.u8('a');
    w.u8('b');
    w.end();
    fixture3ds::colour24(w, 0xA010, 1, 2, 3);
    w.end();
    w.end();
    w.begin(0xB000);
    w.begin(0xB002);
    w.begin(0xB010);
    for (int i = 0; i < 300; ++i)
        w.u8('n');
    w.end();
    w.begin(0xB013);
    w.floats({1, 2, 3});
    w.end();
    w.end();
    w.end();
    w.end();
    vescene scene;
    load_result r = load_mem(scene, w.data);
    EXPECT_TRUE(r.ok) << r.out;
    // Without its name neither record is created, so the colour and the pivot that follow have
    // nothing to apply to and are reported as well: four warnings from two bad names.
    EXPECT_EQ(scene.material_count, 0);
    EXPECT_EQ(scene.first_root, nullptr);
    // Three nested headers of 6 bytes come before the name chunk, hence 18.
    EXPECT_NE(r.err.find("material name at offset 18 has no terminator"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("material colour at offset"), std::string::npos);
    EXPECT_NE(r.err.find("node header at offset"), std::string::npos);
    EXPECT_NE(r.err.find("pivot at offset"), std::string::npos);
}

TEST(load_3ds_damage, every_prefix_of_the_file_fails_cleanly)
{
    chunk3ds_writer w = fixture3ds::build();
    // The main length covers the whole file, so each shorter copy, from empty to one byte missing,
    // breaks that promise and must be refused.
    for (size_t n = 0; n < w.data.size(); ++n) {
        std::vector<uint8_t> part(w.data.begin(), w.data.begin() + static_cast<long>(n));
        vescene scene;
        load_result r = load_mem(scene, part);
        ASSERT_FALSE(r.ok) << n;
        ASSERT_NE(r.out.find("A critical error occured"), std::string::npos) << n;
    }
}

TEST(load_3ds_damage, corrupted_bytes_never_read_out_of_bounds)
{
    chunk3ds_writer w = fixture3ds::build();
    std::srand(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = w.data;
        int hits = 1 + std::rand() % 4;
        for (int h = 0; h < hits; ++h)
            bytes[static_cast<size_t>(std::rand()) % bytes.size()] = static_cast<uint8_t>(std::rand());
        // An exact-size heap copy, so that a read past the end is a read past the block.
        std::vector<uint8_t> exact(bytes);
        vescene scene;
        // The result is not checked, as a changed byte may do no harm. What counts is that the
        // load stays within the block and the arrays.
        load_mem(scene, exact);
        if (scene.mesh_head != nullptr) {
            EXPECT_LE(scene.mesh_head->vertex_count, scene.mesh_head->vertex_capacity);
        }
    }
}

TEST(load_3ds_damage, record_counts_stop_at_the_16_bit_limit)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    for (int i = 0; i < MAX_RECORDS + 3; ++i) {
        w.begin(0x4000);
        w.cstring("m");
        w.begin(0x4100);
        w.end();
        w.end();
    }
    w.end();
    w.end();
    vescene scene;
    load_result r = load_mem(scene, w.data);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(scene.mesh_count, MAX_RECORDS);
    // Three meshes are over the limit, yet one warning is expected: comparing the whole of
    // standard error would fail on a second.
    EXPECT_EQ(r.err, "sceneloader_3ds: warning: memory image: more than 65535 meshes; the rest are dropped\n");
}

TEST(load_3ds_damage, node_nesting_is_bounded)
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0xB000);
    for (int i = 0; i < NODE_MAX_DEPTH + 10; ++i) {
        w.begin(0xB002);
        // Each node names the one before it as its parent, which makes a single chain; 0xFFFF
        // gives the first one none.
        fixture3ds::node_header(w, "n", i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1));
        w.end();
    }
    w.end();
    w.end();
    vescene scene;
    load_result r = load_mem(scene, w.data);
    EXPECT_TRUE(r.ok);
    int depth = 0;
    // The chain has one child per level, so following first_child measures its depth.
    for (vekey_node* n = scene.first_root; n != nullptr; n = n->first_child)
        ++depth;
    EXPECT_EQ(depth, NODE_MAX_DEPTH);
    EXPECT_NE(r.err.find("nests deeper than 256 levels"), std::string::npos);
}
