// The scene file, read back as a chunk tree by the test's own reader: the
// chunks the show's loader needs, with lengths that nest, and tracks that
// loop on the frame segment.
#include "chunk_tree.h"

#include "datagen/scene_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Suite-wide fixture: the scene is built and parsed once, and the tests read the same bytes and
// tree. A test must not change either, or the result of the others would depend on the order they
// run in. A chunk starts with a 2-byte id and a 4-byte length, so its body lies at begin + 6,
// which is where the offsets in the tests below start.
struct datagen_scene : ::testing::Test {
    static void SetUpTestSuite()
    {
        bytes = scene_3ds_bytes();
        root = ct_parse(bytes, 0, bytes.size());
    }
    static std::vector<uint8_t> bytes;
    static chunk_node root;

    std::vector<const chunk_node*> all(uint16_t id) const
    {
        // Holds pointers into the shared tree, which stays in place for the whole suite; a chunk
        // that is absent gives an empty vector, so callers that need one must test the size.
        std::vector<const chunk_node*> v;
        ct_collect(root, id, v);
        return v;
    }
    // Node name of a keyframer node (its 0xB010 header).
    std::string node_name(const chunk_node& n) const
    {
        // The name is the first field of the header chunk. A node without a header gives an empty
        // name, which then fails the caller's lookup in its set of names.
        const chunk_node* h = ct_child(n, 0xB010);
        return h ? ct_name(bytes, h->begin + 6) : "";
    }
    struct key {
        uint32_t frame;
        std::vector<float> value;
    };
    // Keys of a track chunk with plain keys (no spline parameters) of `floats` values each.
    std::vector<key> keys(const chunk_node& track, int floats) const
    {
        std::vector<key> out;
        // A track body opens with 14 bytes, the key count being the last four of them, at offset
        // 10. Each key is then a 4-byte frame, 2 bytes of spline flags and its floats, 18 bytes
        // for a position.
        size_t at = track.begin + 6;
        uint32_t count = ct_u32(bytes, at + 10);
        at += 14;
        for (uint32_t i = 0; i < count; ++i) {
            key k;
            k.frame = ct_u32(bytes, at);
            EXPECT_EQ(ct_u16(bytes, at + 4), 0); // no spline parameters follow
            at += 6;
            for (int f = 0; f < floats; ++f, at += 4)
                k.value.push_back(ct_float(bytes, at));
            out.push_back(k);
        }
        // The keys must fill the chunk exactly. Four position keys, for example, need 6 + 14 + 4 *
        // 18 = 92 bytes, so a wrong count or a wrong number of floats shows up here.
        EXPECT_EQ(at, track.end);
        return out;
    }
};

std::vector<uint8_t> datagen_scene::bytes;
chunk_node datagen_scene::root;

} // namespace

TEST_F(datagen_scene, chunk_lengths_nest_and_the_main_chunk_spans_the_file)
{
    ASSERT_TRUE(root.ok);
    EXPECT_EQ(root.id, 0x4D4D);
    EXPECT_EQ(root.end, bytes.size());
    ASSERT_NE(ct_child(root, 0x3D3D), nullptr);
    ASSERT_NE(ct_child(root, 0xB000), nullptr);
}

TEST_F(datagen_scene, editor_has_meshes_materials_lights_and_three_cameras)
{
    // A set, so the minimum of three below counts distinct names, and the material groups of the
    // meshes can be looked up in it.
    std::set<std::string> materials;
    for (const chunk_node* m : all(0xAFFF)) {
        const chunk_node* name = ct_child(*m, 0xA000);
        ASSERT_NE(name, nullptr);
        materials.insert(ct_name(bytes, name->begin + 6));
        EXPECT_NE(ct_child(*m, 0xA010), nullptr); // ambient
        EXPECT_NE(ct_child(*m, 0xA020), nullptr); // diffuse
    }
    EXPECT_GE(materials.size(), 3u);
    // Material groups name only materials defined before them.
    for (const chunk_node* g : all(0x4130))
        EXPECT_TRUE(materials.count(ct_name(bytes, g->begin + 6))) << ct_name(bytes, g->begin + 6);

    EXPECT_GE(all(0x4100).size(), 5u); // several meshes
    EXPECT_EQ(all(0x4700).size(), (size_t)SCENE_CAMERA_COUNT);
    EXPECT_GE(all(0x4700).size(), 3u); // the show selects camera index 2
    EXPECT_EQ(all(0x4600).size(), (size_t)SCENE_LIGHT_COUNT);
    ASSERT_EQ(all(0x2100).size(), 1u);

    // Every mesh: points, texture vertices as many as points, faces in range, a matrix.
    bool some_matrix_moves = false;
    for (const chunk_node* t : all(0x4100)) {
        const chunk_node* pts = ct_child(*t, 0x4110);
        const chunk_node* uv = ct_child(*t, 0x4140);
        const chunk_node* faces = ct_child(*t, 0x4120);
        const chunk_node* mat = ct_child(*t, 0x4160);
        ASSERT_TRUE(pts && uv && faces && mat);
        // Counts are 16-bit and sit at the start of the body. The loader pairs points and texture
        // vertices by index, so the two counts have to agree.
        uint16_t n = ct_u16(bytes, pts->begin + 6);
        EXPECT_EQ(ct_u16(bytes, uv->begin + 6), n);
        // Face records follow the count and take 8 bytes: three point indices and a flags word.
        // Corner 1 of face 2 is therefore read at begin + 8 + 16 + 2 = begin + 26.
        uint16_t nf = ct_u16(bytes, faces->begin + 6);
        for (uint16_t f = 0; f < nf; ++f)
            for (int k = 0; k < 3; ++k)
                ASSERT_LT(ct_u16(bytes, faces->begin + 8 + f * 8 + k * 2), n);
        // Floats 9 to 11 of the 12 in a mesh matrix are its translation. One mesh placed away from
        // the origin is enough.
        for (int k = 9; k < 12; ++k)
            some_matrix_moves |= ct_float(bytes, mat->begin + 6 + k * 4) != 0.0f;
    }
    EXPECT_TRUE(some_matrix_moves);
}

TEST_F(datagen_scene, segment_loops_at_two_keyframes_per_shown_frame)
{
    const chunk_node* kf = ct_child(root, 0xB000);
    const chunk_node* seg = ct_child(*kf, 0xB008);
    ASSERT_NE(seg, nullptr);
    uint32_t start = ct_u32(bytes, seg->begin + 6), end = ct_u32(bytes, seg->begin + 10);
    EXPECT_EQ(start, (uint32_t)SCENE_START_FRAME);
    EXPECT_EQ(end, (uint32_t)SCENE_END_FRAME);
    // Frames start, start + 2, ... end, then start again: frame end + 2 is the loop's start.
    EXPECT_EQ((end - start) % 2, 0u);
    // The end frame is itself shown, so the loop is one 2-frame step longer than end - start: a
    // segment from 20 to 218 would loop after 200 frames.
    EXPECT_EQ(end + 2 - start, (uint32_t)SCENE_LOOP_FRAMES);

    // Every position track repeats after the loop and reaches past the segment
    // on both sides, so that the segment uses inner keys only.
    for (const chunk_node* t : all(0xB020)) {
        // A track with a single key stands still, so it has nothing to repeat and is skipped.
        auto k = keys(*t, 3);
        if (k.size() == 1)
            continue;
        // In whole frames this asks for a first key at least one key step before the start, and
        // the next line for a last key at least one step after end + 2.
        EXPECT_LT(k.front().frame + SCENE_KEY_STEP, start + 1);
        EXPECT_GT(k.back().frame, end + 2 + SCENE_KEY_STEP - 1);
        // Index by frame, to find the key one loop length later. Keys near the end of the track
        // have no such partner and are passed over; the rest must match it within 0.001 on each
        // axis.
        std::map<uint32_t, std::vector<float>> by_frame;
        for (auto& kk : k)
            by_frame[kk.frame] = kk.value;
        for (auto& kk : k) {
            if (!by_frame.count(kk.frame + SCENE_LOOP_FRAMES))
                continue;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(kk.value[c], by_frame[kk.frame + SCENE_LOOP_FRAMES][c], 1e-3);
        }
    }
}

TEST_F(datagen_scene, cameras_targets_and_lights_have_animated_nodes)
{
    // Names of the object blocks that hold a camera. The name comes first in the block's body,
    // ahead of its child chunks.
    std::set<std::string> cameras;
    for (const chunk_node* c : all(0x4000))
        if (ct_child(*c, 0x4700))
            cameras.insert(ct_name(bytes, c->begin + 6));

    // One keyframer node per distinct camera name; two cameras sharing a name would shrink the set
    // and break the count.
    auto camera_nodes = all(0xB003);
    ASSERT_EQ(camera_nodes.size(), cameras.size());
    for (const chunk_node* n : camera_nodes) {
        EXPECT_TRUE(cameras.count(node_name(*n))) << node_name(*n);
        const chunk_node* pos = ct_child(*n, 0xB020);
        const chunk_node* fov = ct_child(*n, 0xB023);
        const chunk_node* roll = ct_child(*n, 0xB024);
        ASSERT_TRUE(pos && fov && roll) << node_name(*n);
        EXPECT_GT(keys(*pos, 3).size(), 2u);
        for (auto& k : keys(*fov, 1)) {
            EXPECT_GT(k.value[0], 20.0f);
            EXPECT_LT(k.value[0], 120.0f);
        }
        // More than two keys means that the roll is animated, as is asked of the position above.
        EXPECT_GT(keys(*roll, 1).size(), 2u);
    }
    // A target node carries the name of its camera, so the same set serves for both kinds of node.
    auto target_nodes = all(0xB004);
    ASSERT_EQ(target_nodes.size(), cameras.size());
    for (const chunk_node* n : target_nodes) {
        EXPECT_TRUE(cameras.count(node_name(*n)));
        const chunk_node* pos = ct_child(*n, 0xB020);
        ASSERT_NE(pos, nullptr);
        EXPECT_GT(keys(*pos, 3).size(), 2u);
    }
    auto light_nodes = all(0xB005);
    ASSERT_GE(light_nodes.size(), 2u);
    for (const chunk_node* n : light_nodes) {
        const chunk_node* pos = ct_child(*n, 0xB020);
        const chunk_node* col = ct_child(*n, 0xB025);
        ASSERT_TRUE(pos && col) << node_name(*n);
        // The drawn light shines from the origin towards its position: keep it well away.
        for (auto& k : keys(*pos, 3))
            EXPECT_GT(std::sqrt(k.value[0] * k.value[0] + k.value[1] * k.value[1] + k.value[2] * k.value[2]),
                      100.0f);
        for (auto& k : keys(*col, 3))
            EXPECT_GT(k.value[0] + k.value[1] + k.value[2], 0.5f);
    }
}

TEST_F(datagen_scene, object_nodes_name_meshes_and_give_pivots_and_parents)
{
    std::set<std::string> meshes;
    for (const chunk_node* c : all(0x4000))
        if (ct_child(*c, 0x4100))
            meshes.insert(ct_name(bytes, c->begin + 6));
    bool some_pivot = false, some_child = false;
    // Its size is the id the next node must have, and also the limit for that node's parent.
    std::vector<std::string> order; // node ids count node headers in file order
    for (const chunk_node& n : ct_child(root, 0xB000)->children) {
        // Ids 0xB001 to 0xB007 are nodes. Other keyframer chunks, such as the segment 0xB008, take
        // no number and must not advance the count.
        if (n.id < 0xB001 || n.id > 0xB007)
            continue;
        const chunk_node* id = ct_child(n, 0xB030);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(ct_u16(bytes, id->begin + 6), order.size());
        const chunk_node* hdr = ct_child(n, 0xB010);
        std::string name = ct_name(bytes, hdr->begin + 6);
        // After the name come its terminating zero and two 16-bit flag words, then the parent's
        // id. For a name of three letters that is begin + 6 + 3 + 1 + 4 = begin + 14; 0xFFFF marks
        // a node without a parent.
        uint16_t parent = ct_u16(bytes, hdr->begin + 6 + name.size() + 1 + 4);
        if (parent != 0xFFFF) {
            EXPECT_LT(parent, order.size()); // parents come first
            some_child = true;
        }
        order.push_back(name);
        // Cameras, targets and lights take part in the numbering above, but the mesh name and
        // pivot concern object nodes alone.
        if (n.id != 0xB002)
            continue;
        EXPECT_TRUE(meshes.count(name)) << name;
        const chunk_node* piv = ct_child(n, 0xB013);
        ASSERT_NE(piv, nullptr);
        for (int k = 0; k < 3; ++k)
            some_pivot |= ct_float(bytes, piv->begin + 6 + k * 4) != 0.0f;
        EXPECT_NE(ct_child(n, 0xB020), nullptr);
    }
    EXPECT_TRUE(some_pivot);
    EXPECT_TRUE(some_child);
}
