/*
 * Builds and owns a scene's contents: singly linked lists of records and a tree of keyframe nodes.
 * The add functions create a record, copy in the scene's current defaults where it has any, and
 * link it at the tail, so indices follow the order of adding. Viewport and render mode must
 * therefore be set before loading. Lookups walk the lists or the tree from the front, and a node's
 * parent must be in the tree before its children are added. The destructor releases everything
 * linked here, including adopted meshes.
 */
#include "scene/vescene.h"

#include <cstring>

#include "log/log.h"

// last_mesh_id starts at -1 because it is incremented before being returned, which gives the first
// mesh id 0.
vescene::vescene()
    : use_lights(1), use_materials(1), mesh_tail(nullptr), mesh_head(nullptr), mesh_cursor(nullptr),
      camera_tail(nullptr), camera_head(nullptr), active_camera(nullptr), light_tail(nullptr),
      light_head(nullptr), light_cursor(nullptr), material_tail(nullptr), material_head(nullptr),
      current_node(nullptr), first_root(nullptr), last_root(nullptr), mesh_count(0), last_mesh_id(-1),
      camera_count(0), last_camera_id(-1), light_count(0), last_light_id(-1), material_count(0),
      last_material_id(-1), node_count(0), last_node_id(-1), active_camera_index(-1),
      ambient{0, 0, 0}, start_frame(0), end_frame(0), frame(0.0f), width(0), height(0),
      half_width(0), half_height(0), render_mode(0)
{
}

namespace {
template <class T>
void free_list(T* head)
{
    while (head != nullptr) {
        // Read before the delete, because the link lives inside the record being freed.
        T* next = head->next;
        delete head;
        head = next;
    }
}

// Loops over siblings and recurses only into children, so the stack grows with the depth of the
// tree, not with the number of nodes on a level.
void free_nodes(vekey_node* node)
{
    while (node != nullptr) {
        vekey_node* next = node->next;
        free_nodes(node->first_child);
        delete node;
        node = next;
    }
}

template <class T>
void append(T*& head, T*& tail, T* record)
{
    // An empty list is recognised by its head alone. The record's own next must already be null,
    // or the list would run on past its tail.
    if (head == nullptr)
        head = record;
    else
        tail->next = record;
    tail = record;
}

template <class T>
T* find_named(T* head, const char* name)
{
    // The comparison is case-sensitive, and among duplicates the one added first wins. Stored
    // names are cut to 255 characters, so a longer search name never matches. name must not be
    // null.
    for (T* r = head; r != nullptr; r = r->next)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}
} // namespace

// The show keeps its scene for the whole run; tools and tests make many.
vescene::~vescene()
{
    free_list(mesh_head);
    free_list(camera_head);
    free_list(light_head);
    free_list(material_head);
    free_nodes(first_root);
}

void vescene::set_width(int w)
{
    width = w;
    // Integer division drops the remainder: a width of 513 gives a half of 256.
    half_width = w / 2;
}

void vescene::set_height(int h)
{
    height = h;
    half_height = h / 2;
}

void vescene::set_render_mode(unsigned flags) { render_mode = flags; }

void vescene::set_ambient(float r, float g, float b)
{
    ambient[0] = r;
    ambient[1] = g;
    ambient[2] = b;
}

// The new mesh has no arrays yet; it is reachable as mesh_tail, where they can be allocated and
// filled. The id is narrowed to 16 bits, so it stays distinct from adopt_mesh's 0xFFFF only for
// the first 65535 meshes.
unsigned short vescene::add_mesh(const char* name)
{
    log_message("unsigned short vescene::add_mesh()", LOG_DEBUG, false);
    scene_mesh* m = new scene_mesh;
    scene_copy_name(m->name, name);
    m->set_render_mode(render_mode);
    append(mesh_head, mesh_tail, m);
    ++mesh_count;
    ++last_mesh_id;
    return static_cast<unsigned short>(last_mesh_id);
}

// The mesh must have been created with new, as the destructor releases it with delete. On a
// refusal ownership stays with the caller.
unsigned short vescene::adopt_mesh(scene_mesh* mesh)
{
    if (mesh == nullptr)
        return 0xFFFF;
    for (scene_mesh* m = mesh_head; m != nullptr; m = m->next)
        if (m == mesh)
            return 0xFFFF; // listed twice it would be deleted twice
    // A link left from an earlier list would pull foreign records into this one.
    mesh->next = nullptr;
    append(mesh_head, mesh_tail, mesh);
    ++mesh_count;
    ++last_mesh_id;
    return static_cast<unsigned short>(last_mesh_id);
}

// Adding a camera does not make it active; that takes set_camera. Only the file's position and
// target are filled here, not the animated eye and look_at.
unsigned short vescene::add_camera(const char* name, float px, float py, float pz,
                                   float tx, float ty, float tz, float bank, float lens)
{
    log_message("unsigned short vescene::add_camera()", LOG_DEBUG, false);
    scene_camera* c = new scene_camera;
    scene_copy_name(c->name, name);
    c->position.set(px, py, pz);
    c->target.set(tx, ty, tz);
    c->bank = bank;
    c->lens = lens;
    // Copies, not references: a later set_width or set_height on the scene does not reach this
    // camera.
    c->width = width;
    c->height = height;
    c->half_width = half_width;
    c->half_height = half_height;
    append(camera_head, camera_tail, c);
    ++camera_count;
    return static_cast<unsigned short>(camera_count - 1);
}

// The light stays a black point light until its setters are called; it is reachable as light_tail.
unsigned short vescene::add_light(const char* name, float x, float y, float z)
{
    log_message("unsigned short vescene::add_light()", LOG_DEBUG, false);
    scene_light* l = new scene_light;
    scene_copy_name(l->name, name);
    l->position.set(x, y, z);
    append(light_head, light_tail, l);
    ++light_count;
    return static_cast<unsigned short>(light_count - 1);
}

unsigned short vescene::add_material(const char* name)
{
    log_message("unsigned short vescene::add_material()", LOG_DEBUG, false);
    scene_material* m = new scene_material;
    scene_copy_name(m->name, name);
    append(material_head, material_tail, m);
    ++material_count;
    return static_cast<unsigned short>(material_count - 1);
}

// On success current_node is the new node. On a refusal it still points at the node added before,
// so check the result before writing through it. This function assigns no id to the node, yet
// children find their parent by id, so the id must be in place before they are added.
unsigned short vescene::add_node(unsigned short type, unsigned short parent_id)
{
    log_message("unsigned short vescene::add_node()", LOG_DEBUG, false);
    unsigned short added = 0;
    if (parent_id == NODE_NO_PARENT) {
        vekey_node* n = new vekey_node(type);
        if (first_root == nullptr)
            first_root = n;
        else
            last_root->next = n;
        last_root = n;
        current_node = n;
        added = 1;
    } else {
        vekey_node* parent = nullptr;
        // find_node does not follow the siblings of its start, so each root is searched in turn
        // until one yields a hit.
        for (vekey_node* r = first_root; r != nullptr && parent == nullptr; r = r->next)
            parent = find_node(parent_id, r);
        if (parent != nullptr) {
            vekey_node* n = new vekey_node(type);
            n->depth = static_cast<unsigned short>(parent->depth + 1);
            // last_child lets children be appended without walking the chain, and keeps them in
            // the order they were added.
            if (parent->first_child == nullptr)
                parent->first_child = n;
            else
                parent->last_child->next = n;
            parent->last_child = n;
            current_node = n;
            added = 1;
        }
    }
    ++node_count;
    return added;
}

scene_mesh* vescene::find_mesh(const char* name) const { return find_named(mesh_head, name); }
scene_camera* vescene::find_camera(const char* name) const { return find_named(camera_head, name); }
scene_light* vescene::find_light(const char* name) const { return find_named(light_head, name); }
scene_material* vescene::find_material(const char* name) const { return find_named(material_head, name); }

// Checks a node before its children: a root 0 with children 1 and 2, where 1 has child 3, is
// visited as 0, 1, 3, 2. If ids repeat, the first in that order is returned.
vekey_node* vescene::find_node(unsigned short id, vekey_node* start) const
{
    if (start == nullptr)
        return nullptr;
    if (start->id == id)
        return start;
    for (vekey_node* c = start->first_child; c != nullptr; c = c->next)
        if (vekey_node* hit = find_node(id, c))
            return hit;
    return nullptr;
}

// The boxes are in object space and leave out the mesh's position. Run it again after vertices
// change; a mesh without vertices keeps the box it had.
void vescene::calc_bounds()
{
    for (scene_mesh* m = mesh_head; m != nullptr; m = m->next) {
        if (m->vertex_count < 1)
            continue;
        // Starting from a real vertex rather than zero keeps the origin out: x values 5, 8, 6 give
        // 5 to 8, not 0 to 8.
        m->bbox_max = m->vertices[0];
        m->bbox_min = m->vertices[0];
        for (int i = 1; i < m->vertex_count; ++i) {
            const vector3d& v = m->vertices[i];
            if (v.x > m->bbox_max.x) m->bbox_max.x = v.x;
            if (v.y > m->bbox_max.y) m->bbox_max.y = v.y;
            if (v.z > m->bbox_max.z) m->bbox_max.z = v.z;
            if (v.x < m->bbox_min.x) m->bbox_min.x = v.x;
            if (v.y < m->bbox_min.y) m->bbox_min.y = v.y;
            if (v.z < m->bbox_min.z) m->bbox_min.z = v.z;
        }
    }
}

void vescene::prepare_materials()
{
    // The result is dropped on purpose of the cast: a material that returns false does not stop
    // the ones after it.
    for (scene_material* m = material_head; m != nullptr; m = m->next)
        (void)m->prepare();
}
