// Scene evaluation: frame stepping and wrap, node destinations, inheritance,
// the choice of the active camera.
#include <gtest/gtest.h>

#include <vector>

#include "scene/vescene.h"

namespace {

// An object node whose position x equals the evaluated frame (keys 0 at 0 and 100
// at 100: the two-key spline is linear), so the mesh position records the frame.
vekey_node* frame_probe(vescene& s)
{
    s.add_mesh("probe");
    s.add_node(NODE_OBJECT, NODE_NO_PARENT);
    vekey_node* n = s.current_node;
    // The mesh added above is the tail of the list, and in a scene with no other mesh also the
    // head, which is where frames() reads the position back.
    n->mesh = s.mesh_tail;
    n->alloc_keys(2, KEY_POS);
    n->add_key_pos(0, 0, 0, 0, 0, 0, 0, 0, 0);
    n->add_key_pos(100, 100, 0, 0, 0, 0, 0, 0, 0);
    // The tangents come from neighbouring keys, so both keys have to be in the track before this
    // call.
    s.init_tracks(nullptr);
    return n;
}

// Expects a scene prepared by frame_probe: each call to animate() moves the first mesh to x =
// frame, so the returned list is the sequence of frames evaluated, in call order.
std::vector<int> frames(vescene& s, int calls)
{
    std::vector<int> seen;
    for (int i = 0; i < calls; ++i) {
        s.animate();
        // Adding 0.5 before the cast rounds to the nearest whole frame, so a spline result of
        // 5.9999 counts as 6. This works for the non-negative frames used here.
        seen.push_back(static_cast<int>(s.mesh_head->position.x + 0.5f));
    }
    return seen;
}

} // namespace

TEST(animate, two_frames_per_call_and_wrap_after_the_end)
{
    vescene s;
    frame_probe(s);
    s.end_frame = 4;
    // After frame 4 the next step would be 6, past the end, so the fourth call evaluates frame 0
    // again.
    EXPECT_EQ(frames(s, 7), (std::vector<int>{0, 2, 4, 0, 2, 4, 0}));
}

TEST(animate, first_call_is_frame_zero_then_wrap_to_the_start_frame)
{
    vescene s;
    frame_probe(s);
    s.start_frame = 10;
    s.end_frame = 20;
    // The start frame does not apply to the first pass: eleven calls run from 0 to 20, and only
    // the wrap goes to 10.
    EXPECT_EQ(frames(s, 14), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 10, 12, 14}));
}

TEST(animate, odd_end_frame_is_not_reached)
{
    vescene s;
    frame_probe(s);
    s.end_frame = 5;
    // The step from 4 leads to 6, which is past 5, so the wrap comes without frame 5 ever being
    // evaluated.
    EXPECT_EQ(frames(s, 5), (std::vector<int>{0, 2, 4, 0, 2}));
}

TEST(animate, child_object_moves_with_its_parent)
{
    vescene s;
    s.add_mesh("parent");
    s.add_mesh("child");
    s.add_node(NODE_OBJECT, NODE_NO_PARENT);
    vekey_node* p = s.current_node;
    // add_node matches its parent argument against this id; the child below passes 0.
    p->set_id(0);
    p->mesh = s.mesh_head;
    p->alloc_keys(1, KEY_POS);
    p->add_key_pos(0, 5, 0, 0, 0, 0, 0, 0, 0);
    s.add_node(NODE_OBJECT, 0);
    vekey_node* c = s.current_node;
    c->mesh = s.mesh_tail;
    c->alloc_keys(1, KEY_POS);
    c->add_key_pos(0, 1, 2, 3, 0, 0, 0, 0, 0);
    s.animate();
    // The child's own x of 1 plus the parent's 5 gives 6; y stays 2 because the parent adds 0.
    EXPECT_FLOAT_EQ(s.mesh_tail->position.x, 6);
    EXPECT_FLOAT_EQ(s.mesh_tail->position.y, 2);
    // A parent without a record still passes its values on.
    p->mesh = nullptr;
    // Clears the result of the first pass, so the check below can only succeed if animate() writes
    // the position again.
    s.mesh_tail->position.set(0, 0, 0);
    s.animate();
    EXPECT_FLOAT_EQ(s.mesh_tail->position.x, 6);
}

TEST(animate, node_types_write_their_records)
{
    vescene s;
    // The camera takes its size from the scene when it is added, so width and height are set
    // first.
    s.set_width(512);
    s.set_height(288);
    s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);
    s.add_light("lamp", 0, 0, 0);
    scene_camera* cam = s.camera_head;
    scene_light* lamp = s.light_head;
    // Each node gets both records and its own type number as x. The type alone then decides which
    // field is written, and the value found there (4, 8, 16, 32 or 64) names the node it came
    // from.
    auto node = [&](unsigned short type) {
        s.add_node(type, NODE_NO_PARENT);
        vekey_node* n = s.current_node;
        n->camera = cam;
        n->light = lamp;
        n->alloc_keys(1, KEY_POS);
        n->add_key_pos(0, static_cast<float>(type), 0, 0, 0, 0, 0, 0, 0);
        return n;
    };
    vekey_node* c = node(NODE_CAMERA);
    c->alloc_keys(1, KEY_FOV);
    c->add_key_fov(0, 90, 0, 0, 0, 0, 0);
    c->alloc_keys(1, KEY_ROLL);
    c->add_key_roll(0, 12, 0, 0, 0, 0, 0);
    node(NODE_CAMERA_TARGET);
    vekey_node* l = node(NODE_LIGHT);
    l->alloc_keys(1, KEY_COLOR);
    l->add_key_color(0, 0.5f, 0.25f, 1, 0, 0, 0, 0, 0);
    node(NODE_LIGHT_TARGET);
    ASSERT_TRUE(s.set_camera(0));
    s.animate();
    EXPECT_FLOAT_EQ(cam->eye.x, 4);
    EXPECT_FLOAT_EQ(cam->look_at.x, 8);
    EXPECT_FLOAT_EQ(cam->fov, 90);
    EXPECT_FLOAT_EQ(cam->roll, 12);
    EXPECT_FLOAT_EQ(lamp->anim_position.x, 16);
    EXPECT_FLOAT_EQ(lamp->anim_target.x, 32);
    EXPECT_FLOAT_EQ(lamp->anim_color[1], 0.25f);
    // Half the width over the tangent of half the angle: 256 / tan(45 degrees) = 256.
    EXPECT_NEAR(cam->scale_x, 256, 1e-3); // rebuilt by animate
    vekey_node* spot = node(NODE_SPOTLIGHT);
    spot->alloc_keys(1, KEY_HOTSPOT);
    spot->add_key_hotspot(0, 20, 0, 0, 0, 0, 0);
    spot->alloc_keys(1, KEY_FALLOFF);
    spot->add_key_falloff(0, 25, 0, 0, 0, 0, 0);
    s.animate();
    // The earlier light node still writes 16 to this same field, so 64 shows that the spotlight
    // node, added later, writes after it.
    EXPECT_FLOAT_EQ(lamp->anim_position.x, 64);
    EXPECT_FLOAT_EQ(lamp->anim_hotspot, 20);
    EXPECT_FLOAT_EQ(lamp->anim_falloff, 25);
}

TEST(set_camera, index_past_the_list_is_refused_and_the_camera_kept)
{
    vescene s;
    s.add_camera("a", 0, 0, 10, 0, 0, 0, 0, 0);
    s.add_camera("b", 0, 0, 10, 0, 0, 0, 0, 0);
    ASSERT_TRUE(s.set_camera(1));
    EXPECT_EQ(s.active_camera, s.camera_tail);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.set_camera(2));
    EXPECT_FALSE(s.set_camera(-1));
    std::string out = testing::internal::GetCapturedStdout();
    // A find result of 0 means the output begins with the message for index 2; whatever the call
    // with -1 prints may follow it.
    EXPECT_EQ(out.find("A critical error occured: vescene::set_camera: camera 2 requested, but the scene holds 2 "
                       "cameras\n"),
              0u)
        << out;
    EXPECT_EQ(s.active_camera, s.camera_tail);
    EXPECT_EQ(s.active_camera_index, 1);
}

TEST(set_camera, animate_and_render_without_a_camera_do_nothing)
{
    vescene s;
    frame_probe(s);
    // A high end frame keeps the step to 2 from wrapping back.
    s.end_frame = 100;
    s.animate();
    // With no active camera render() has to return before it touches the frame buffer, which is
    // why null can be passed.
    s.render(nullptr);
    // The frame counter still advances by one step of 2, camera or not.
    EXPECT_EQ(s.frame, 2.0f);
}
