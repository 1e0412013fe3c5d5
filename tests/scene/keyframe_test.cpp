// Keyframe tracks: tangents of the position splines, segment search, ease,
// Hermite and cosine evaluation, inheritance from the parent node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/vescene.h"

namespace {

// Checks keyframe tracks from the bottom up: tangents, segment search and ease on their own, then
// the eval calls that combine them into a value for a frame. The helpers build a position track on
// a scene node and evaluate it at a chosen frame by setting scene.frame first, since the eval
// calls take the time from the scene. Tracks with several position keys need their tangents
// computed, by init_tracks or key_init_tangents, after the last key is added and before
// evaluation. Children read the accumulated values of their parent, so a parent is evaluated
// before its child.
struct pos_key {
    unsigned short frame;
    float x, y, z;
};

// Room is allocated for exactly the keys given, because a key beyond the allocated count is
// dropped. The same tension goes to every key; the other four spline parameters stay 0. The scene
// owns the node, and the tangents are left to the caller.
vekey_node* make_pos_node(vescene& scene, std::initializer_list<pos_key> keys, float tension = 0)
{
    scene.add_node(NODE_OBJECT, NODE_NO_PARENT);
    vekey_node* n = scene.current_node;
    n->alloc_keys(static_cast<unsigned short>(keys.size()), KEY_POS);
    for (const pos_key& k : keys)
        n->add_key_pos(k.frame, k.x, k.y, k.z, tension, 0, 0, 0, 0);
    return n;
}

void expect_vec(const vector3d& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Evaluates without a parent, so the result is the track's own value less the pivot. It leaves
// scene.frame changed for later calls.
vector3d pos_at(vescene& scene, vekey_node* n, float frame)
{
    scene.frame = frame;
    vector3d out;
    scene.eval_pos(n, nullptr, &out);
    return out;
}

} // namespace

TEST(tangents, two_keys_take_the_difference_scaled_by_each_tension)
{
    vescene scene;
    vekey_node* n = make_pos_node(scene, {{0, 0, 0, 0}, {10, 10, 0, 0}});
    scene.init_tracks(nullptr);
    // With two keys the tangent is (p1 - p0) * (1 - tension): 10 * 1 = 10 here, and 10 * 0.5 = 5
    // for the second node.
    expect_vec(n->pos_keys[0].tangent, 10, 0, 0);
    expect_vec(n->pos_keys[1].tangent, 10, 0, 0);
    vekey_node* t = make_pos_node(scene, {{0, 0, 0, 0}, {10, 10, 0, 0}}, 0.5f);
    key_init_tangents(t);
    expect_vec(t->pos_keys[0].tangent, 5, 0, 0);
}

struct tangent_case {
    const char* what;
    std::vector<pos_key> keys;
    std::vector<vector3d> tangents;
};

class tangent_table : public testing::TestWithParam<tangent_case> {};

TEST_P(tangent_table, matches)
{
    const tangent_case& c = GetParam();
    // The node belongs to no scene: key_init_tangents needs only the keys themselves.
    vekey_node n;
    n.alloc_keys(static_cast<unsigned short>(c.keys.size()), KEY_POS);
    for (const pos_key& k : c.keys)
        n.add_key_pos(k.frame, k.x, k.y, k.z, 0, 0, 0, 0, 0);
    key_init_tangents(&n);
    for (size_t i = 0; i < c.tangents.size(); ++i) {
        // Names the table row and the key in the failure text, as expect_vec alone would report
        // only its own line.
        SCOPED_TRACE(c.what + std::string(" key ") + std::to_string(i));
        expect_vec(n.pos_keys[i].tangent, c.tangents[i].x, c.tangents[i].y, c.tangents[i].z);
    }
}

// Key 1 of the three-key row, traced in x and y: D = p2 - p0 = (10, 10), 1.5 * ((10, 0) - (5, 5))
// = (7.5, -7.5), m * D = 0.58333 * (10, 10) = (5.8333, 5.8333). The sum (13.3333, -1.6667) times
// 2/3 gives (8.8889, -1.1111).
INSTANTIATE_TEST_SUITE_P(
    cases, tangent_table,
    testing::Values(
        // First pair: key 0 at rest; key 1: (1.5((p1-p0) - D/2) + m D), m = 0.75 - 10/60,
        // scaled by 2 (f1 - f0) / (f2 - f0) = 2/3. The odd last key keeps 0.
        tangent_case{"three keys", {{0, 0, 0, 0}, {10, 10, 0, 0}, {30, 10, 10, 0}},
                     {{0, 0, 0}, {8.888889f, -1.111111f, 0}, {0, 0, 0}}},
        tangent_case{"single key", {{5, 1, 2, 3}}, {{0, 0, 0}}},
        // Last pair of four: key 2 from D = p3 - p1, m = 0.5; key 3 at rest.
        tangent_case{"four keys", {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 10, 10, 0}, {30, 0, 10, 0}},
                     {{0, 0, 0}, {12.5f, -2.5f, 0}, {-12.5f, -2.5f, 0}, {0, 0, 0}}},
        // Middle pair of five (T = C = B = 0, even spacing): Catmull-Rom halves.
        tangent_case{"five keys",
                     {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 10, 10, 0}, {30, 0, 10, 0}, {40, 0, 0, 0}},
                     {{0, 0, 0}, {12.5f, -2.5f, 0}, {-5, 5, 0}, {-5, -5, 0}, {0, 0, 0}}}));

TEST(find_key, segments_and_ends)
{
    key_float k[3] = {};
    k[0].frame = 0;
    k[1].frame = 10;
    k[2].frame = 20;
    // The result is the index of the key that starts the segment, so three keys give 0 or 1.
    EXPECT_EQ(vekey_node::find_key(k, 3, 5.0f), 0);
    EXPECT_EQ(vekey_node::find_key(k, 3, 10.0f), 0); // a key frame belongs to the earlier segment
    EXPECT_EQ(vekey_node::find_key(k, 3, 10.5f), 1);
    EXPECT_EQ(vekey_node::find_key(k, 3, 20.0f), 1);
    // Past the last key there is no segment, and -1 tells the caller so; a track with a single key
    // returns 0 even at frame 99.
    EXPECT_EQ(vekey_node::find_key(k, 3, 20.5f), -1);
    EXPECT_EQ(vekey_node::find_key(k, 1, 99.0f), 0);
    k[0].frame = 4;
    EXPECT_EQ(vekey_node::find_key(k, 3, 2.0f), 0); // before the first key
}

TEST(ease, values)
{
    // The expected values follow from k = 1 / (2 - a - b). For t = 0.1 and a = b = 0.5, k is 1 and
    // the start curve gives k / a * t * t = 2 * 0.01 = 0.02; t = 0.9 mirrors it to 1 - 0.02 =
    // 0.98. The linear piece is k * (2t - a): with a = 0, b = 0.5 and t = -0.5, 2/3 * -1 = -2/3.
    struct row {
        float t, a, b, want;
    } rows[] = {
        {0.5f, 0, 0, 0.5f},
        {0.1f, 0.5f, 0.5f, 0.02f},
        {0.5f, 0.5f, 0.5f, 0.5f},
        {0.9f, 0.5f, 0.5f, 0.98f},
        {0.1f, 1, 1, 0.02f}, // a + b = 2: both become 0.5 first
        {1.0f, 0.5f, 0, 1.0f}, // segment end with no ease-in width
        {0.0f, 0, 0.5f, 0.0f},
        {-0.5f, 0, 0.5f, -2.0f / 3.0f}, // before the segment, no ease-out width: linear piece
    };
    for (const row& r : rows)
        EXPECT_NEAR(key_ease(r.t, r.a, r.b), r.want, 1e-6) << r.t << " " << r.a << " " << r.b;
}

TEST(eval_pos, two_key_track_is_linear_and_holds_past_the_end)
{
    vescene scene;
    vekey_node* n = make_pos_node(scene, {{0, 0, 0, 0}, {10, 10, 0, 0}});
    scene.init_tracks(nullptr);
    expect_vec(pos_at(scene, n, 5), 5, 0, 0);
    expect_vec(pos_at(scene, n, 0), 0, 0, 0);
    expect_vec(pos_at(scene, n, 10), 10, 0, 0);
    // Frame 20 lies past the last key, where the track holds that key's value.
    expect_vec(pos_at(scene, n, 20), 10, 0, 0);
    // The result is also kept on the node, where a child evaluation picks it up.
    expect_vec(n->acc_position, 10, 0, 0);
}

TEST(eval_pos, single_key_pivot_and_parent)
{
    vescene scene;
    vekey_node* parent = make_pos_node(scene, {{0, 5, 0, 0}});
    vekey_node* n = make_pos_node(scene, {{7, 1, 2, 3}});
    n->set_pivot(1, 1, 1);
    scene.init_tracks(nullptr);
    // The lone key holds before, at and after its own frame 7: (1, 2, 3) less the pivot (1, 1, 1)
    // is (0, 1, 2).
    for (float f : {0.0f, 7.0f, 100.0f})
        expect_vec(pos_at(scene, n, f), 0, 1, 2);
    // The parent goes first: the child adds the parent's accumulated position, so 0 + 5 gives the
    // x of 5 below.
    scene.eval_pos(parent, nullptr, &parent->acc_position);
    vector3d out;
    scene.eval_pos(n, parent, &out);
    expect_vec(out, 5, 1, 2);
    vekey_node empty;
    empty.set_pivot(1, 2, 3);
    scene.eval_pos(&empty, parent, &out);
    expect_vec(out, 4, -2, -3); // no keys: -pivot plus the parent's position
}

TEST(eval_scalar, fov_blends_along_a_cosine)
{
    vescene scene;
    vekey_node n(NODE_CAMERA);
    n.alloc_keys(2, KEY_FOV);
    n.add_key_fov(0, 40, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f); // the parameters play no part
    n.add_key_fov(10, 60, 0, 0, 0, 0, 0);
    // The weight is (1 - cos(pi * t)) / 2. Frame 2.5 gives t = 0.25 and a weight of about 0.1464,
    // so 40 + 20 * 0.1464 = 42.93, where a straight line would give 45.
    struct row {
        float frame, want;
    } rows[] = {{5, 50}, {0, 40}, {10, 60}, {30, 60}, {2.5f, 40 + 20 * (1 - 0.70710678f) / 2}};
    for (const row& r : rows) {
        scene.frame = r.frame;
        float out = 0;
        scene.eval_fov(&n, nullptr, &out);
        EXPECT_NEAR(out, r.want, 1e-4) << r.frame;
        EXPECT_FLOAT_EQ(n.acc_fov, out);
    }
}

TEST(eval_scalar, roll_on_a_child_adds_the_parents_accumulated_roll)
{
    vescene scene;
    vekey_node parent(NODE_CAMERA), child(NODE_CAMERA);
    parent.alloc_keys(1, KEY_ROLL);
    parent.add_key_roll(0, 10, 0, 0, 0, 0, 0);
    child.alloc_keys(1, KEY_ROLL);
    child.add_key_roll(0, 5, 0, 0, 0, 0, 0);
    // The -1 in none differs from the expected 10, so the last check shows that a node without
    // keys still writes its output.
    float p = 0, c = 0, none = -1;
    // Has to run before the child's evaluation, which reads the roll accumulated here: 5 + 10 =
    // 15.
    scene.eval_roll(&parent, nullptr, &p);
    scene.eval_roll(&child, &parent, &c);
    EXPECT_FLOAT_EQ(c, 15);
    vekey_node bare(NODE_CAMERA);
    scene.eval_roll(&bare, &parent, &none);
    EXPECT_FLOAT_EQ(none, 10); // no keys: the base alone
}

TEST(eval_scalar, colour_hotspot_and_falloff)
{
    vescene scene;
    vekey_node n(NODE_LIGHT);
    n.alloc_keys(2, KEY_COLOR);
    n.add_key_color(0, 0, 0.5f, 1, 0, 0, 0, 0, 0);
    n.add_key_color(10, 1, 0.5f, 0, 0, 0, 0, 0, 0);
    n.alloc_keys(1, KEY_HOTSPOT);
    n.add_key_hotspot(0, 30, 0, 0, 0, 0, 0);
    n.alloc_keys(1, KEY_FALLOFF);
    n.add_key_falloff(0, 45, 0, 0, 0, 0, 0);
    scene.frame = 5;
    // The outputs have no initial value, so each eval call must write its own before the checks
    // read it.
    float col[3], hot, fall;
    scene.eval_color(&n, nullptr, col);
    scene.eval_hotspot(&n, nullptr, &hot);
    scene.eval_falloff(&n, nullptr, &fall);
    // Frame 5 is halfway, where the cosine weight is 0.5: 0 to 1 and 1 to 0 both give 0.5, and the
    // equal middle channel stays at 0.5.
    EXPECT_NEAR(col[0], 0.5f, 1e-6);
    EXPECT_NEAR(col[1], 0.5f, 1e-6);
    EXPECT_NEAR(col[2], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(hot, 30);
    EXPECT_FLOAT_EQ(fall, 45);
}

TEST(keys, alloc_sets_the_count_to_zero_and_adds_stay_inside)
{
    vekey_node n;
    n.alloc_keys(1, KEY_SCALE);
    n.add_key_scale(0, 1, 2, 3, 0, 0, 0, 0, 0);
    n.add_key_scale(1, 1, 2, 3, 0, 0, 0, 0, 0); // no room: dropped
    EXPECT_EQ(n.scale_count, 1);
    // Allocating the same kind again starts the track afresh: the earlier key no longer counts.
    n.alloc_keys(3, KEY_SCALE);
    EXPECT_EQ(n.scale_count, 0);
    n.alloc_keys(3, 10); // no such kind
    n.add_key_morph(0, "x", 0, 0, 0, 0, 0); // no morph track
    EXPECT_EQ(n.morph_count, 0);
}

TEST(keys, every_rotation_key_prints_its_orientation)
{
    vekey_node n;
    n.alloc_keys(1, KEY_ROT);
    testing::internal::CaptureStdout();
    // The arguments are the frame, the angle, the axis (0, 0, 1), five spline parameters and then
    // the four orientation components, of which z is last. Only those four appear in the printed
    // line.
    n.add_key_rot(3, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.25f);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ROT: (1.000000, 0.000000, 0.000000, 0.250000)\n");
    EXPECT_EQ(n.rot_count, 1);
    EXPECT_FLOAT_EQ(n.rot_keys[0].orientation.z, 0.25f);
}
