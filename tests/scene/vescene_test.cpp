// The scene container: lists, counts, finds, the node tree, bounds and the debug dump.
#include <gtest/gtest.h>

#include <string>

#include "scene/vescene.h"

namespace {
// Checks the scene as a container: adding, finding and adopting records, linking nodes into a
// tree, computing bounds and printing it all with debug(). The lists keep the order of insertion,
// so the tests reach new entries through the tail pointers and current_node right after adding
// them. debug_text captures what debug() prints and returns it as one string, so that the dump
// tests can compare the whole text, spaces included.
std::string debug_text(const vescene& scene)
{
    testing::internal::CaptureStdout();
    scene.debug();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(vescene, initial_state_and_sizes)
{
    vescene s;
    EXPECT_EQ(s.use_lights, 1);
    EXPECT_EQ(s.use_materials, 1);
    EXPECT_EQ(s.last_mesh_id, -1);
    EXPECT_EQ(s.frame, 0.0f);
    s.set_width(511);
    s.set_height(288);
    // Half sizes are whole numbers: 511 / 2 is cut to 255.
    EXPECT_EQ(s.half_width, 255);
    EXPECT_EQ(s.half_height, 144);
    s.add_camera("c", 1, 2, 3, 4, 5, 6, 7, 8);
    // The camera received the scene's size on being added, so the sizes must be known by then.
    EXPECT_EQ(s.camera_head->width, 511);
    EXPECT_EQ(s.camera_head->half_width, 255);
    // The ninth argument is the focus value that debug() prints; it does not set the field of
    // view, which stays 0.
    EXPECT_EQ(s.camera_head->fov, 0.0f);
}

TEST(vescene, add_mesh_returns_positions_and_takes_the_render_mode)
{
    vescene s;
    s.set_render_mode(0x24);
    // The return value is the position in the list, counted from 0, and a name already in use does
    // not prevent the addition.
    EXPECT_EQ(s.add_mesh("a"), 0);
    EXPECT_EQ(s.add_mesh("a"), 1);
    EXPECT_EQ(s.add_mesh("b"), 2);
    EXPECT_EQ(s.mesh_count, 3);
    EXPECT_EQ(s.find_mesh("a"), s.mesh_head); // the first of two with the same name
    EXPECT_EQ(s.find_mesh("b"), s.mesh_tail);
    EXPECT_EQ(s.find_mesh("A"), nullptr);      // names are case-sensitive
    EXPECT_EQ(s.mesh_head->render_mode, 0x24u);
    EXPECT_EQ(s.mesh_head->render_slot, 5);
    scene_mesh plain;
    // A mesh made outside a scene starts with mode 1; only add_mesh hands it the scene's mode.
    EXPECT_EQ(plain.render_mode, 1u);
}

TEST(vescene, adopt_mesh_appends_a_mesh_made_elsewhere_and_owns_it)
{
    vescene s;
    s.set_render_mode(0x24);
    s.add_mesh("loaded");
    // Must come from new, since the scene deletes it after adoption; deleting it here as well
    // would free it twice.
    scene_mesh* made = new scene_mesh; // deleted by the scene
    scene_copy_name(made->name, "made");
    made->set_render_mode(1);
    EXPECT_EQ(s.adopt_mesh(made), 1);
    EXPECT_EQ(s.mesh_count, 2);
    EXPECT_EQ(s.mesh_tail, made);
    EXPECT_EQ(s.find_mesh("made"), made);
    EXPECT_EQ(made->render_mode, 1u); // keeps its own mode
    // Listed twice, or null, it is refused.
    EXPECT_EQ(s.adopt_mesh(made), 0xFFFF);
    // The head is tried as well as the tail, so the search for duplicates has to cover the whole
    // list.
    EXPECT_EQ(s.adopt_mesh(s.mesh_head), 0xFFFF);
    EXPECT_EQ(s.adopt_mesh(nullptr), 0xFFFF);
    EXPECT_EQ(s.mesh_count, 2);
    // Linking the tail in a second time would make it point to itself, and every walk over the
    // list would then run forever.
    EXPECT_EQ(s.mesh_tail->next, nullptr);
}

TEST(vescene, finds_in_empty_lists_return_null)
{
    vescene s;
    EXPECT_EQ(s.find_camera("x"), nullptr);
    EXPECT_EQ(s.find_light("x"), nullptr);
    EXPECT_EQ(s.find_material("x"), nullptr);
    // first_root is still null in an empty scene, so find_node has to accept a null starting
    // point.
    EXPECT_EQ(s.find_node(0, s.first_root), nullptr);
}

TEST(vescene, node_tree_and_a_parent_that_is_no_node)
{
    vescene s;
    s.add_node(NODE_OBJECT, NODE_NO_PARENT);
    // Later add_node calls look up their parent by id, so each node gets its id before a child
    // refers to it.
    s.current_node->set_id(0);
    vekey_node* root = s.current_node;
    s.add_node(NODE_OBJECT, 0);
    s.current_node->set_id(1);
    EXPECT_EQ(s.add_node(NODE_OBJECT, 7), 0); // no node 7: nothing added
    // The refused call leaves current_node on the last node really added, so code that goes on to
    // fill current_node would change node 1.
    EXPECT_EQ(s.current_node->id, 1);
    EXPECT_EQ(s.node_count, 3);
    // Node 1 is itself a child, so the search for a parent has to go below the root level.
    s.add_node(NODE_OBJECT, 1); // resolved against the whole tree again
    s.current_node->set_id(2);
    EXPECT_EQ(root->first_child->id, 1);
    EXPECT_EQ(root->first_child->first_child->id, 2);
    // Depth counts the links from the root: 0 for the root, 1 for its child, 2 here.
    EXPECT_EQ(root->first_child->first_child->depth, 2);
    EXPECT_EQ(s.find_node(2, root), root->first_child->first_child);
    // The search includes the node it starts from, not only the nodes below it.
    EXPECT_EQ(s.find_node(2, root->first_child->first_child), root->first_child->first_child);
}

TEST(vescene, bounds_skip_empty_meshes)
{
    vescene s;
    s.add_mesh("empty");
    // A mark that no vertex produces: if calc_bounds touched the mesh without vertices, the 9
    // would be gone.
    s.mesh_tail->bbox_max.set(9, 9, 9);
    s.add_mesh("m");
    scene_mesh* m = s.mesh_tail;
    m->alloc_vertices(3);
    m->add_vertex(1, -2, 3);
    m->add_vertex(-1, 5, 0);
    m->add_vertex(0, 0, 7);
    // Had this vertex been kept, every maximum below would be 100.
    m->add_vertex(100, 100, 100); // no room: dropped
    EXPECT_EQ(m->vertex_count, 3);
    s.calc_bounds();
    EXPECT_EQ(s.mesh_head->bbox_max.x, 9);
    // The box is taken per axis, so its corners need not be vertices: the maximum (1, 5, 7) draws
    // on all three vertices, one for each component.
    EXPECT_EQ(m->bbox_max.x, 1);
    EXPECT_EQ(m->bbox_max.y, 5);
    EXPECT_EQ(m->bbox_max.z, 7);
    EXPECT_EQ(m->bbox_min.x, -1);
    EXPECT_EQ(m->bbox_min.y, -2);
    EXPECT_EQ(m->bbox_min.z, 0);
}

TEST(vescene, names_are_bounded)
{
    vescene s;
    std::string longname(400, 'x');
    s.add_material(longname.c_str());
    // The name is read back up to its terminator, so this also shows that the cut name of 255
    // characters is properly ended.
    EXPECT_EQ(std::string(s.material_head->name), std::string(255, 'x'));
}

TEST(vescene_debug, empty_scene)
{
    vescene s;
    // Both preparation calls run on empty lists here and must add nothing to the scene.
    s.calc_bounds();
    s.prepare_materials();
    // With empty lists only the counts are printed; the section headings do not appear.
    EXPECT_EQ(debug_text(s), "Debug info for vescene:\nMeshes: 0\nLights: 0\nCameras: 0\nKeyframe nodes: 0\n"
                             "Materials: 0\n-----\n");
}

TEST(vescene_debug, every_section_and_key_format)
{
    vescene s;
    s.add_mesh("box");
    // The numbers are position, target, bank and focus, all different, so a swapped field would
    // show in the dump.
    s.add_camera("cam", 1, 2, 3, 4, 5, 6, 7, 35);
    s.add_light("lamp", 1, 2, 3);
    s.light_tail->set_color(1, 0.5f, 0.25f);
    s.light_tail->set_target(5, 6, 7);
    s.light_tail->set_hotspot(30);
    s.light_tail->set_falloff(45);
    s.light_tail->set_shadow(true);
    s.add_material("red");
    s.material_tail->set_ambient(1, 2, 3);
    s.material_tail->set_texmap("t.tga", 75);
    s.material_tail->set_bumpmap("b.tga", 10);

    s.add_node(NODE_OBJECT, NODE_NO_PARENT);
    vekey_node* n = s.current_node;
    n->set_name("box");
    n->mesh = s.mesh_head;
    // The node gets one key of each of the nine kinds, so every track's line format is printed
    // once. An object node accepts them all, whether or not animation uses them for that type.
    n->alloc_keys(1, KEY_POS);
    n->add_key_pos(0, 1, 2, 3, 0.5f, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_ROT);
    // add_key_rot prints a line of its own; it is captured and dropped here to keep it out of the
    // test's output.
    testing::internal::CaptureStdout();
    n->add_key_rot(0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0);
    testing::internal::GetCapturedStdout();
    n->alloc_keys(1, KEY_SCALE);
    n->add_key_scale(0, 1, 1, 1, 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_FOV);
    n->add_key_fov(0, 45, 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_ROLL);
    n->add_key_roll(0, 5, 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_COLOR);
    n->add_key_color(0, 1, 1, 1, 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_MORPH);
    n->add_key_morph(0, "m", 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_HOTSPOT);
    n->add_key_hotspot(0, 30, 0, 0, 0, 0, 0);
    n->alloc_keys(1, KEY_FALLOFF);
    n->add_key_falloff(0, 45, 0, 0, 0, 0, 0);
    // Parent 0 is found although the first node was never given an id, because a new node starts
    // with id 0.
    s.add_node(NODE_CAMERA, 0);
    s.current_node->set_id(1);
    s.current_node->set_parent(0);
    s.current_node->set_name("cam");
    s.current_node->camera = s.camera_head;

    // The part that the key lines from rotation on have in common. EF is written out for each
    // kind, since rotation, scale and fov print a colon after it and the later kinds do not.
    const char* z = "T:0.000000 C:0.000000 B:0.000000 ET:0.000000";
    // The root prints its parent as 65535, the value of NODE_NO_PARENT. The child node is indented
    // two spaces more than the root, and since it has no keys, no track lines follow its type.
    std::string want = std::string("Debug info for vescene:\nMeshes: 1\nLights: 1\nCameras: 1\nKeyframe nodes: 2\n"
                                   "Materials: 1\n"
                                   "\nMeshes:\n  0 => 'box'\n"
                                   "\nCameras:\n  0 => 'cam'\n"
                                   "    Position => {   1.000,    2.000,    3.000}\n"
                                   "    Target => {   4.000,    5.000,    6.000}\n"
                                   "    Bank =>    7.000\n    Focus =>   35.000\n"
                                   "\nLights:\n  0 => 'lamp'\n"
                                   "    Position => {   1.000,    2.000,    3.000}\n"
                                   "    Target => {   5.000,    6.000,    7.000}\n"
                                   "    Hotspot =>   30.000\n    Falloff =>   45.000\n"
                                   "    Color => {1.00000, 0.50000, 0.25000}\n    Cast shadows? 1\n"
                                   "\nKeyframe nodes: (2)\n"
                                   " Node 0 (parent 65535)\n Name => box\n"
                                   " Pivot => {   0.000,    0.000,    0.000}\n"
                                   " Node type => object (box)\n"
                                   " Position keys => 1\n"
                                   "  Frame 0 => {   1.000,    2.000,    3.000} T0.500000 C:0.000000 B:0.000000 "
                                   "ET:0.000000 EF:0.000000 \n"
                                   " Rotation keys => 1\n"
                                   "  Frame 0 => Axis{   0.000,    0.000,    1.000} Angle{   0.500} ") +
                       z + " EF:0.000000\n" +
                       " Scale keys => 1\n  Frame 0 => {   1.000,    1.000,    1.000} " + z + " EF:0.000000\n" +
                       " Fov keys => 1\n  Frame 0 => 45.000000 " + z + " EF:0.000000\n" +
                       " Roll keys => 1\n  Frame 0 => 5.000000 " + z + " EF0.000000\n" +
                       " Color keys => 1\n  Frame 0 => {   1.000,    1.000,    1.000} " + z + " EF0.000000\n" +
                       " Morph keys => 1\n  Frame 0 => m " + z + " EF0.000000\n" +
                       " Hotspot keys => 1\n  Frame 0 => 30.000000 " + z + " EF0.000000\n" +
                       " Falloff keys => 1\n  Frame 0 => 45.000000 " + z + " EF0.000000\n" +
                       "\n" +
                       "   Node 1 (parent 0)\n   Name => cam\n   Pivot => {   0.000,    0.000,    0.000}\n"
                       "   Node type => camera (cam)\n\n"
                       "\nMaterials: (1)\n"
                       "\nMaterial name: red\nAmbient => 1, 2, 3\nDiffuse => 0, 0, 0\nSpecular => 0, 0, 0\n"
                       "Texturemap t.tga, Percentage 75\nBumpmap b.tga, Percentage 10\n"
                       "-----\n";
    // One comparison of the complete text: a changed space, order or number format anywhere in
    // debug() fails here.
    EXPECT_EQ(debug_text(s), want);
}
