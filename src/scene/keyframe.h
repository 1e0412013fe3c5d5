// Keyframe nodes: the animation tree of a scene. Each node carries up to nine
// key tracks as the 3DS keyframer gives them; positions are Hermite splines with
// ease, the scalar tracks blend between keys along a cosine.
// The 3DS loader fills the nodes; vescene::init_tracks prepares their splines once and
// vescene::animate evaluates them each frame.
#pragma once
#include <cstdint>

#include "math/quaternion.h"
#include "math/vector3d.h"
#include "scene/scene_records.h"

// Track kinds, numbered as alloc_keys takes them.
enum key_kind {
    KEY_POS = 1, KEY_ROT = 2, KEY_SCALE = 3, KEY_ROLL = 4, KEY_FOV = 5,
    KEY_COLOR = 6, KEY_MORPH = 7, KEY_HOTSPOT = 8, KEY_FALLOFF = 9,
};

// Node types (one bit each, as the loader sets them).
enum node_type : unsigned short {
    NODE_AMBIENT = 1, NODE_OBJECT = 2, NODE_CAMERA = 4, NODE_CAMERA_TARGET = 8,
    NODE_LIGHT = 16, NODE_LIGHT_TARGET = 32, NODE_SPOTLIGHT = 64,
};

constexpr unsigned short NODE_NO_PARENT = 0xFFFF;
constexpr int MORPH_NAME_SIZE = 258;
// Deepest nesting the loader builds; keeps every walk of the tree shallow.
constexpr int NODE_MAX_DEPTH = 256;

struct key_pos {
    unsigned short frame;
    float tension, continuity, bias, ease_to, ease_from;
    vector3d value;
    vector3d tangent; // set by vescene::init_tracks
};

struct key_rot {
    unsigned short frame;
    float angle; // radians, accumulated by the loader
    vector3d axis;
    quaternion orientation;
    float tension, continuity, bias, ease_to, ease_from;
};

struct key_scale {
    unsigned short frame;
    vector3d value;
    float tension, continuity, bias, ease_to, ease_from;
};

// Roll, field of view, hotspot and falloff keys (degrees).
struct key_float {
    unsigned short frame;
    float value;
    float tension, continuity, bias, ease_to, ease_from;
};

struct key_color {
    unsigned short frame;
    float r, g, b;
    float tension, continuity, bias, ease_to, ease_from;
};

struct key_morph {
    unsigned short frame;
    char name[MORPH_NAME_SIZE];
    float tension, continuity, bias, ease_to, ease_from;
};

struct vekey_node {
    unsigned short type;
    unsigned short id;
    unsigned short parent_id; // NODE_NO_PARENT for a top-level node
    char name[SCENE_NAME_SIZE];
    vector3d pivot;
    vekey_node* next;
    vekey_node* first_child;
    vekey_node* last_child;
    scene_mesh* mesh;     // object nodes
    scene_camera* camera; // camera and camera-target nodes
    scene_light* light;   // light, light-target and spotlight nodes

    // Tracks, in kind order.
    key_pos* pos_keys;
    key_rot* rot_keys;
    key_scale* scale_keys;
    key_float* roll_keys;
    key_float* fov_keys;
    key_color* color_keys;
    key_morph* morph_keys;
    key_float* hotspot_keys;
    key_float* falloff_keys;
    unsigned short pos_count, rot_count, scale_count, roll_count, fov_count,
        color_count, morph_count, hotspot_count, falloff_count;

    // Values accumulated by the last evaluation; children add them to their own.
    vector3d acc_position;
    float acc_fov, acc_roll;
    float acc_color[3];
    float acc_hotspot, acc_falloff;

    // Room in each track, in kind order: an add never writes past it.
    unsigned short capacity[9];
    unsigned short depth; // 0 for a top-level node, set by vescene::add_node

    // An empty node: no tracks, no links, type 0.
    vekey_node();
    // An empty node of this type.
    explicit vekey_node(unsigned short type);
    // Frees the tracks (not the children: the scene frees its tree).
    ~vekey_node();
    vekey_node(const vekey_node&) = delete;
    vekey_node& operator=(const vekey_node&) = delete;

    // The node's id (the keyframer's node number).
    void set_id(unsigned short v) { id = v; }
    // The parent's id, NODE_NO_PARENT for a top-level node.
    void set_parent(unsigned short v) { parent_id = v; }
    // One of node_type.
    void set_type(unsigned short v) { type = v; }
    // The name, cut to SCENE_NAME_SIZE - 1 characters.
    void set_name(const char* n) { scene_copy_name(name, n); }
    // The pivot, subtracted from the node's position.
    void set_pivot(float x, float y, float z) { pivot.set(x, y, z); }

    // The array of one track for count keys; its count becomes 0. Kinds outside 1..9: nothing.
    void alloc_keys(unsigned short count, int kind);
    // Appends a position key (a full track drops it); tension .. ease_from are the spline's TCB and ease.
    void add_key_pos(unsigned short frame, float x, float y, float z,
                     float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a scale key (a full track drops it).
    void add_key_scale(unsigned short frame, float x, float y, float z,
                       float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a field-of-view key in degrees (a full track drops it).
    void add_key_fov(unsigned short frame, float value,
                     float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a roll key in degrees (a full track drops it).
    void add_key_roll(unsigned short frame, float value,
                      float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a hotspot key in degrees (a full track drops it).
    void add_key_hotspot(unsigned short frame, float value,
                         float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a falloff key in degrees (a full track drops it).
    void add_key_falloff(unsigned short frame, float value,
                         float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a colour key, r, g, b in 0..1 (a full track drops it).
    void add_key_color(unsigned short frame, float r, float g, float b,
                       float tension, float continuity, float bias, float ease_to, float ease_from);
    // Appends a morph key naming its target mesh (a full track drops it).
    void add_key_morph(unsigned short frame, const char* name,
                       float tension, float continuity, float bias, float ease_to, float ease_from);
    // Also prints "ROT: (w, x, y, z)" on standard output.
    void add_key_rot(unsigned short frame, float angle, float ax, float ay, float az,
                     float tension, float continuity, float bias, float ease_to, float ease_from,
                     float qw, float qx, float qy, float qz);

    // Segment of the track that holds frame f: the first i with f_i <= f <= f_(i+1);
    // 0 for a single key or a frame before the first key; -1 past the last key.
    template <class K>
    static int find_key(const K* keys, int count, float f)
    {
        if (count == 1)
            return 0;
        for (int i = 0; i + 1 < count; ++i)
            if (static_cast<float>(keys[i].frame) <= f && f <= static_cast<float>(keys[i + 1].frame))
                return i;
        if (static_cast<float>(keys[count - 1].frame) >= f)
            return 0;
        return -1;
    }
};

// Hermite tangents of one node's position track (its own keys only).
void key_init_tangents(vekey_node* node);

// Ease of the segment parameter t: a is the ease away from the segment's first key,
// b the ease into its second key.
float key_ease(float t, float a, float b);
