/*
 * Holds the storage side of a node's nine key tracks. Each track is an array, a count and a
 * capacity slot: alloc_keys replaces the array and records its room, then the add methods append
 * through next_key, which claims an element and fills the fields common to the key types before
 * the method stores its own value. A track must be allocated before its keys are added, or they
 * are dropped. Keys stay in the order of the calls, and find_key compares neighbouring frames, so
 * they should arrive in ascending frame order.
 */
#include "scene/keyframe.h"

#include <cstdio>
#include <cstring>

#include "log/log.h"

vekey_node::vekey_node() : vekey_node(0) {}

// Null arrays with zero counts and capacities make an add before alloc_keys do nothing, and let
// the destructor run on a node that never received a track.
vekey_node::vekey_node(unsigned short type_)
    : type(type_), id(0), parent_id(NODE_NO_PARENT), next(nullptr), first_child(nullptr),
      last_child(nullptr), mesh(nullptr), camera(nullptr), light(nullptr), pos_keys(nullptr),
      rot_keys(nullptr), scale_keys(nullptr), roll_keys(nullptr), fov_keys(nullptr),
      color_keys(nullptr), morph_keys(nullptr), hotspot_keys(nullptr), falloff_keys(nullptr),
      pos_count(0), rot_count(0), scale_count(0), roll_count(0), fov_count(0), color_count(0),
      morph_count(0), hotspot_count(0), falloff_count(0), acc_fov(0), acc_roll(0),
      acc_color{0, 0, 0}, acc_hotspot(0), acc_falloff(0), capacity{}, depth(0)
{
    name[0] = '\0';
    log_message("vekey_node::vekey_node()", LOG_DEBUG, false);
}

vekey_node::~vekey_node()
{
    // Tracks never allocated are null, which delete[] accepts. The mesh, camera and light records
    // are only linked from here and are not freed.
    delete[] pos_keys;
    delete[] rot_keys;
    delete[] scale_keys;
    delete[] roll_keys;
    delete[] fov_keys;
    delete[] color_keys;
    delete[] morph_keys;
    delete[] hotspot_keys;
    delete[] falloff_keys;
}

namespace {
template <class K>
void make_track(K*& keys, unsigned short& count, unsigned short& cap, unsigned short n)
{
    // A second call for the same kind discards the keys added so far and starts the track again.
    delete[] keys;
    // The parentheses zero the plain fields of the new keys. With n of 0 the array is not null,
    // but the capacity of 0 still refuses every add.
    keys = new K[n]();
    count = 0;
    cap = n;
}

// Claims the next free element, or returns null when there is none. The count is taken by
// reference, so the node's own counter moves on: with cap 3 and count 2 the key lands in element
// 2, count becomes 3 and the next call returns null.
template <class K>
K* next_key(K* keys, unsigned short& count, unsigned short cap, unsigned short frame,
            float t, float c, float b, float et, float ef)
{
    if (keys == nullptr || count >= cap)
        return nullptr;
    K* k = &keys[count++];
    k->frame = frame;
    k->tension = t;
    k->continuity = c;
    k->bias = b;
    k->ease_to = et;
    k->ease_from = ef;
    return k;
}
} // namespace

void vekey_node::alloc_keys(unsigned short count, int kind)
{
    // The capacity index is the kind less one, so KEY_HOTSPOT (8) uses capacity[7]; the matching
    // add method has to pass the same index.
    switch (kind) {
    case KEY_POS: make_track(pos_keys, pos_count, capacity[0], count); break;
    case KEY_ROT: make_track(rot_keys, rot_count, capacity[1], count); break;
    case KEY_SCALE: make_track(scale_keys, scale_count, capacity[2], count); break;
    case KEY_ROLL: make_track(roll_keys, roll_count, capacity[3], count); break;
    case KEY_FOV: make_track(fov_keys, fov_count, capacity[4], count); break;
    case KEY_COLOR: make_track(color_keys, color_count, capacity[5], count); break;
    case KEY_MORPH: make_track(morph_keys, morph_count, capacity[6], count); break;
    case KEY_HOTSPOT: make_track(hotspot_keys, hotspot_count, capacity[7], count); break;
    case KEY_FALLOFF: make_track(falloff_keys, falloff_count, capacity[8], count); break;
    default: break;
    }
}

void vekey_node::add_key_pos(unsigned short frame, float x, float y, float z,
                             float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_pos()", LOG_DEBUG, false);
    if (key_pos* k = next_key(pos_keys, pos_count, capacity[0], frame, t, c, b, et, ef)) {
        k->value.set(x, y, z);
        k->tangent.set(0, 0, 0);
    }
}

void vekey_node::add_key_rot(unsigned short frame, float angle, float ax, float ay, float az,
                             float t, float c, float b, float et, float ef,
                             float qw, float qx, float qy, float qz)
{
    log_message("void vekey_node::add_key_rot()", LOG_DEBUG, false);
    // Printed ahead of the room test, so a key that is then dropped still appears in the output.
    std::printf("ROT: (%f, %f, %f, %f)\n", qw, qx, qy, qz);
    if (key_rot* k = next_key(rot_keys, rot_count, capacity[1], frame, t, c, b, et, ef)) {
        k->angle = angle;
        k->axis.set(ax, ay, az);
        // Stored as passed in; it is not derived from the angle and axis here.
        k->orientation = quaternion(qw, qx, qy, qz);
    }
}

void vekey_node::add_key_scale(unsigned short frame, float x, float y, float z,
                               float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_scale()", LOG_DEBUG, false);
    if (key_scale* k = next_key(scale_keys, scale_count, capacity[2], frame, t, c, b, et, ef))
        k->value.set(x, y, z);
}

void vekey_node::add_key_roll(unsigned short frame, float value, float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_roll()", LOG_DEBUG, false);
    if (key_float* k = next_key(roll_keys, roll_count, capacity[3], frame, t, c, b, et, ef))
        k->value = value;
}

void vekey_node::add_key_fov(unsigned short frame, float value, float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_fov()", LOG_DEBUG, false);
    if (key_float* k = next_key(fov_keys, fov_count, capacity[4], frame, t, c, b, et, ef))
        k->value = value;
}

void vekey_node::add_key_color(unsigned short frame, float r, float g, float bl,
                               float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_color()", LOG_DEBUG, false);
    if (key_color* k = next_key(color_keys, color_count, capacity[5], frame, t, c, b, et, ef)) {
        k->r = r;
        k->g = g;
        // Blue arrives as bl because b is the bias in this parameter list.
        k->b = bl;
    }
}

void vekey_node::add_key_morph(unsigned short frame, const char* name, float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_morph()", LOG_DEBUG, false);
    if (key_morph* k = next_key(morph_keys, morph_count, capacity[6], frame, t, c, b, et, ef)) {
        // At most 257 characters are kept, leaving the last byte for the terminator; a null name
        // becomes an empty one.
        size_t n = name != nullptr ? strnlen(name, MORPH_NAME_SIZE - 1) : 0;
        // Skips the copy for a null name, as memcpy must not be given a null source even for zero
        // bytes.
        if (n > 0)
            std::memcpy(k->name, name, n);
        k->name[n] = '\0';
    }
}

void vekey_node::add_key_hotspot(unsigned short frame, float value, float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_hotspot()", LOG_DEBUG, false);
    if (key_float* k = next_key(hotspot_keys, hotspot_count, capacity[7], frame, t, c, b, et, ef))
        k->value = value;
}

void vekey_node::add_key_falloff(unsigned short frame, float value, float t, float c, float b, float et, float ef)
{
    log_message("void vekey_node::add_key_falloff()", LOG_DEBUG, false);
    // Roll, field of view, hotspot and falloff share key_float, so the compiler would not catch a
    // track paired with another one's count or capacity.
    if (key_float* k = next_key(falloff_keys, falloff_count, capacity[8], frame, t, c, b, et, ef))
        k->value = value;
}
