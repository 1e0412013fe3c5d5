// 3DS keyframer chunks: the frame segment and one node chunk per animated thing,
// building the scene's node tree and linking each node by name to the mesh, camera
// or light that the editor chunks made.
#include <cstring>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

namespace {
// Node ids are 16-bit and count the node headers; more headers than ids are refused.
constexpr int32_t MAX_NODE_HEADERS = MAX_RECORDS;

// The node ids follow one another, so each becomes its own bit: the ambient id gives 1, the next
// id 2, the one after it 4. An id below the ambient one would make the shift count negative;
// read_keyframer tests the range before it calls.
unsigned short node_type_of(uint16_t id) { return static_cast<unsigned short>(1u << (id - C3DS_AMBIENT_NODE_TAG)); }

// Bytes of a key's value; a morph key's name takes at least its terminator.
int value_size(int kind)
{
    // Vectors are three 4-byte floats, a rotation is an angle plus a three-float axis, and the
    // remaining kinds hold one float.
    switch (kind) {
    case KEY_POS: case KEY_SCALE: case KEY_COLOR: return 12;
    case KEY_ROT: return 16;
    case KEY_MORPH: return 1;
    default: return 4;
    }
}

// Falloff has no case of its own: read_node passes just the nine track ids to read_track, so the
// default is reached by the falloff track alone.
int kind_of(uint16_t id)
{
    switch (id) {
    case C3DS_POS_TRACK_TAG: return KEY_POS;
    case C3DS_ROT_TRACK_TAG: return KEY_ROT;
    case C3DS_SCL_TRACK_TAG: return KEY_SCALE;
    case C3DS_FOV_TRACK_TAG: return KEY_FOV;
    case C3DS_ROLL_TRACK_TAG: return KEY_ROLL;
    case C3DS_COL_TRACK_TAG: return KEY_COLOR;
    case C3DS_MORPH_TRACK_TAG: return KEY_MORPH;
    case C3DS_HOT_TRACK_TAG: return KEY_HOTSPOT;
    default: return KEY_FALLOFF;
    }
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 10110 becomes 10100,
// then 10000, then 0, which gives 3.
int bit_count(unsigned v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}
} // namespace

// On entry the header of the first child is already in current, because walk calls enter before
// this method. The same holds for read_node below.
void sceneloader_3ds::read_keyframer(int64_t parent_end)
{
    each_child(parent_end, [&](int64_t end) {
        const uint16_t id = current.id;
        if (id >= C3DS_AMBIENT_NODE_TAG && id <= C3DS_SPOTLIGHT_NODE_TAG) {
            log_known();
            // Kept in a member because the node is created later, when read_node meets the header
            // chunk inside this one and hands the type to add_node.
            node_type = node_type_of(id);
            if (enter(end))
                read_node(end);
        } else if (id == C3DS_KFSEG) {
            log_known();
            // Two 32-bit values follow. A shorter chunk is passed over and the scene keeps the
            // frame range it had.
            if (need(8, end)) {
                uint32_t start = read_u32();
                uint32_t stop = read_u32();
                loader3ds_log(LOG_DEBUG, "Frames %ld - %ld", static_cast<long>(start), static_cast<long>(stop));
                scene->start_frame = static_cast<int32_t>(start);
                scene->end_frame = static_cast<int32_t>(stop);
            }
        } else if (id == C3DS_KFCURTIME || id == C3DS_KFHDR) {
            pass_known();
        } else {
            pass_unknown();
        }
    });
}

// The node's type picks which list is searched, and a target node gets the same camera or light as
// the thing it aims. Types without a case, such as ambient, get no link. A later call replaces the
// earlier link.
void sceneloader_3ds::link_node(vekey_node* node, const char* link_name)
{
    // A node with this name stands for no mesh by itself; an instance name chunk may follow and
    // supply one.
    if (std::strcmp(link_name, "$$$DUMMY") == 0)
        return;
    switch (node->type) {
    case NODE_OBJECT: node->mesh = scene->find_mesh(link_name); break;
    case NODE_CAMERA:
    case NODE_CAMERA_TARGET: node->camera = scene->find_camera(link_name); break;
    case NODE_LIGHT:
    case NODE_LIGHT_TARGET:
    case NODE_SPOTLIGHT: node->light = scene->find_light(link_name); break;
    default: break;
    }
}

// scene->current_node carries the state between the children: a header chunk adds a node and makes
// it current, and the pivot, instance name and tracks after it go to that node. Those chunks are
// therefore skipped while the scene has no node yet.
void sceneloader_3ds::read_node(int64_t parent_end)
{
    each_child(parent_end, [&](int64_t end) {
        // The offset stands just behind the 6-byte chunk header, so this is where the chunk
        // begins, as the warnings report it.
        const int32_t start = offset - 6;
        const uint16_t id = current.id;
        vekey_node* node = scene->current_node;
        switch (id) {
        case C3DS_NODE_HDR: {
            log_known();
            // Counted before any check, so a skipped header still uses up its id. If header 2 is
            // dropped, the next one is still 3, and parent ids in the file keep pointing at the
            // right nodes.
            const int32_t node_id = node_counter++;
            if (!read_name(end)) {
                warn("node header at offset %i has a name without a terminator; node %i skipped", start, node_id);
                seek_to(end);
                break;
            }
            if (!need(6, end))
                break;
            read_u16(); // flags 1
            read_u16(); // flags 2
            unsigned short parent = read_u16();
            loader3ds_log(LOG_DEBUG, "Parent => %i", parent);
            if (node_id >= MAX_NODE_HEADERS) {
                warn("node header at offset %i: more than %i nodes; skipped", start, MAX_NODE_HEADERS);
                break;
            }
            // The new node would sit one level below its parent, so a parent at depth
            // NODE_MAX_DEPTH - 1 can take no children. A parent that isn't found passes this test
            // and is refused by add_node.
            if (parent != NODE_NO_PARENT) {
                vekey_node* p = nullptr;
                for (vekey_node* r = scene->first_root; r != nullptr && p == nullptr; r = r->next)
                    p = scene->find_node(parent, r);
                if (p != nullptr && p->depth + 1 >= NODE_MAX_DEPTH) {
                    warn("node %i at offset %i nests deeper than %i levels; skipped", node_id, start, NODE_MAX_DEPTH);
                    break;
                }
            }
            // A parent id that names no node leaves the node out; the previous node
            // keeps its own id, name and parent.
            if (!scene->add_node(node_type, parent)) {
                warn("node %i at offset %i names parent %i, which is no node; left out", node_id, start, parent);
                break;
            }
            // Fetched again because node was taken before the add and still points at the previous
            // node.
            vekey_node* added = scene->current_node;
            added->set_parent(parent);
            added->set_name(name);
            added->set_id(static_cast<unsigned short>(node_id));
            link_node(added, name);
            break;
        }
        case C3DS_NODE_DUMMY:
            log_known();
            if (node == nullptr) {
                warn("dummy instance at offset %i comes before any node; skipped", start);
                // Works only while nothing of the chunk's data has been read, since skip counts
                // from the end of the header.
                skip();
                break;
            }
            if (!read_name(end)) {
                warn("dummy instance at offset %i has a name without a terminator; skipped", start);
                seek_to(end);
                break;
            }
            if (!room_for(scene->mesh_count, 1, "meshes"))
                break;
            // The mesh has to exist before link_node runs, because the link is made by looking the
            // name up in the scene.
            scene->add_mesh(name);
            link_node(node, name);
            break;
        case C3DS_PIVOT: {
            log_known();
            if (node == nullptr) {
                warn("pivot at offset %i comes before any node; skipped", start);
                skip();
                break;
            }
            if (!need(12, end))
                break;
            float p[3];
            read_float_array(p, 3);
            loader3ds_log(LOG_DEBUG, "Pivot => (%f, %f, %f)", p[0], p[1], p[2]);
            // Y and Z change places, as they do for position keys: (1, 2, 3) in the file is stored
            // as (1, 3, 2).
            node->set_pivot(p[0], p[2], p[1]);
            break;
        }
        case C3DS_POS_TRACK_TAG: case C3DS_ROT_TRACK_TAG: case C3DS_SCL_TRACK_TAG:
        case C3DS_FOV_TRACK_TAG: case C3DS_ROLL_TRACK_TAG: case C3DS_COL_TRACK_TAG:
        case C3DS_MORPH_TRACK_TAG: case C3DS_HOT_TRACK_TAG: case C3DS_FALL_TRACK_TAG:
            log_known();
            if (node == nullptr) {
                warn("track 0x%04X at offset %i comes before any node; skipped", id, start);
                skip();
                break;
            }
            read_track(end);
            break;
        default:
            pass_unknown();
            break;
        }
    });
}

// One track chunk on the current node. Keys that do not fit in the chunk end the
// track; the keys read before them stay.
void sceneloader_3ds::read_track(int64_t chunk_end)
{
    vekey_node* node = scene->current_node;
    const int32_t start = offset - 6;
    const uint16_t id = current.id;
    const int kind = kind_of(id);
    // The track header is seven 16-bit words, of which only the sixth is used.
    if (!need(14, chunk_end))
        return;
    uint16_t h[7];
    read_u16_array(h, 7);
    int count = h[5]; // low 16 bits of the key count
    loader3ds_log(LOG_DEBUG, "Keys => %i", count);
    // The smallest possible key: 4 bytes of frame number, 2 of spline flags and the value, without
    // optional spline parameters.
    const int min_key = 6 + value_size(kind);
    // Caps the allocation by what the chunk can hold, not by what it promises. With 100 bytes
    // left, position keys of at least 18 bytes give room for 5, so a count of 9 is cut to 5.
    int room = static_cast<int>((chunk_end - offset) / min_key);
    if (count > room) {
        warn("track 0x%04X at offset %i promises %i keys but holds at most %i; the rest is dropped", id, start,
             count, room);
        count = room;
    }
    node->alloc_keys(static_cast<unsigned short>(count), kind);

    float running_angle = 0.0f;
    quaternion running;
    running.identity();
    for (int k = 0; k < count && !failed; ++k) {
        // Optional parameters make keys longer than the minimum, so the bytes can run out before
        // count is reached.
        if (chunk_end - offset < 6)
            break;
        uint16_t frame = read_u16();
        read_u16(); // high half of the frame number
        uint16_t spline = read_u16();
        // Each of the five low flag bits adds one float. Flags 5 on a position key mean 8 bytes of
        // parameters and 12 of value, so 20 must remain. Testing this before reading keeps the key
        // from taking bytes of the next chunk.
        if (static_cast<int64_t>(offset) + 4 * bit_count(spline & 31u) + value_size(kind) > chunk_end) {
            warn("key %i of track 0x%04X at offset %i runs past its chunk; the track ends there", k, id, start);
            break;
        }
        // read_key_params writes only the parameters whose flag is set; the others stay zero.
        float t = 0, c = 0, b = 0, et = 0, ef = 0;
        read_key_params(spline, &t, &c, &b, &et, &ef);
        switch (kind) {
        case KEY_POS:
        case KEY_SCALE:
        case KEY_COLOR: {
            float v[3];
            read_float_array(v, 3);
            loader3ds_log(LOG_DEBUG, "  Frame %i => (%f, %f, %f) T:%f C:%f B:%f ET:%f EF:%f", frame, v[0], v[1],
                          v[2], t, c, b, et, ef);
            if (kind == KEY_POS)
                node->add_key_pos(frame, v[0], v[2], v[1], t, c, b, et, ef);
            else if (kind == KEY_SCALE)
                node->add_key_scale(frame, v[0], v[1], v[2], t, c, b, et, ef);
            else
                node->add_key_color(frame, v[0], v[1], v[2], t, c, b, et, ef);
            break;
        }
        case KEY_ROT: {
            float v[4];
            read_float_array(v, 4);
            loader3ds_log(LOG_DEBUG, "  Frame %i => Rot %f  (%f, %f, %f) T:%f C:%f B:%f ET:%f EF:%f", frame, v[0],
                          v[1], v[2], v[3], t, c, b, et, ef);
            // Each key turns relative to the one before: the angle runs on, and the
            // orientation is the product of the key rotations so far.
            running_angle += v[0];
            quaternion q;
            q.from_axis_angle(v[1], v[2], v[3], running_angle);
            running = q.multiply(running);
            node->add_key_rot(frame, running_angle, v[1], v[2], v[3], t, c, b, et, ef, running.w, running.x,
                              running.y, running.z);
            break;
        }
        case KEY_MORPH:
            // The size test above counted one byte for the name, so its real length is bounded
            // here by the chunk end.
            if (!read_name(chunk_end)) {
                warn("morph key %i of the track at offset %i has a name without a terminator; the track ends there",
                     k, start);
                // The break leaves only the switch; raising k to count is what ends the key loop.
                k = count;
                break;
            }
            loader3ds_log(LOG_DEBUG, "  Frame %i => %s T:%f C:%f B:%f ET:%f EF:%f", frame, name, t, c, b, et, ef);
            node->add_key_morph(frame, name, t, c, b, et, ef);
            break;
        default: {
            float v = read_float();
            loader3ds_log(LOG_DEBUG, "  Frame %i => %f T:%f C:%f B:%f ET:%f EF:%f", frame, v, t, c, b, et, ef);
            if (kind == KEY_FOV)
                node->add_key_fov(frame, v, t, c, b, et, ef);
            else if (kind == KEY_ROLL)
                node->add_key_roll(frame, v, t, c, b, et, ef);
            else if (kind == KEY_HOTSPOT)
                node->add_key_hotspot(frame, v, t, c, b, et, ef);
            else
                node->add_key_falloff(frame, v, t, c, b, et, ef);
            break;
        }
        }
    }
    // Tracks hold no sub-chunks: whatever follows the keys inside the chunk is passed over.
    seek_to(chunk_end);
}
