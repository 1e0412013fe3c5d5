// vescene: one loaded 3D scene. Meshes, cameras, lights and materials in lists
// appended at the tail, the keyframe node tree that animates them, the playback
// frame and the viewport its cameras project onto. Records stay where they were
// created for the life of the scene.
// Use: load it (sceneload_file, or vescene_startup_load with the show's viewport and
// mode), prepare it once (materials, normals, tracks, a camera), then each frame animate
// it and render it into a frame whose depth buffer was cleared.
#pragma once
#include <cstdint>

#include "scene/keyframe.h"
#include "scene/scene_records.h"

class vescene {
public:
    uint8_t use_lights;    // non-zero: lights add to face colours
    uint8_t use_materials; // non-zero: face colours start from the face's material
    scene_mesh* mesh_tail;
    scene_mesh* mesh_head;
    scene_mesh* mesh_cursor; // the mesh draw_mesh works on
    scene_camera* camera_tail;
    scene_camera* camera_head;
    scene_camera* active_camera;
    scene_light* light_tail;
    scene_light* light_head;
    scene_light* light_cursor;
    scene_material* material_tail;
    scene_material* material_head;
    vekey_node* current_node; // the node added last
    vekey_node* first_root;
    vekey_node* last_root;
    int32_t mesh_count, last_mesh_id;
    int32_t camera_count, last_camera_id;
    int32_t light_count, last_light_id;
    int32_t material_count, last_material_id;
    int32_t node_count, last_node_id;
    int32_t active_camera_index;
    float ambient[3];          // r, g, b in 0..1
    int32_t start_frame, end_frame;
    float frame;               // current playback frame
    int32_t width, height;     // viewport given to cameras added later
    int32_t half_width, half_height;
    uint32_t render_mode;      // render-mode flags given to meshes added later

    // An empty scene: no records, viewport 0 x 0, render mode 0.
    vescene();
    // Frees every record and the node tree.
    ~vescene();
    vescene(const vescene&) = delete;
    vescene& operator=(const vescene&) = delete;

    // Viewport width (and half) given to cameras added later.
    void set_width(int w);
    // Viewport height (and half) given to cameras added later.
    void set_height(int h);
    // Render-mode flags given to meshes added later.
    void set_render_mode(unsigned flags);
    // Ambient light, r, g, b in 0..1.
    void set_ambient(float r, float g, float b);

    // Appends an empty mesh with the scene's render mode; returns its id (0 for the first).
    unsigned short add_mesh(const char* name);
    // Appends a mesh made elsewhere (an isosurface's, say) and takes it over: the
    // scene deletes it with its own meshes, so nothing else may. It keeps its name
    // and render mode. Returns its position in the list, as add_mesh does; a null
    // mesh, or one already in the list, is refused and the result is 0xFFFF.
    unsigned short adopt_mesh(scene_mesh* mesh);
    unsigned short add_camera(const char* name, float px, float py, float pz,
                              float tx, float ty, float tz, float bank, float lens);
    // Appends a light at (x, y, z); returns its index.
    unsigned short add_light(const char* name, float x, float y, float z);
    // Appends a material; returns its index.
    unsigned short add_material(const char* name);
    // Returns 1 when the node went into the tree, 0 when its parent id names no node.
    unsigned short add_node(unsigned short type, unsigned short parent_id);

    // The first mesh of that name, or null.
    scene_mesh* find_mesh(const char* name) const;
    // The first camera of that name, or null.
    scene_camera* find_camera(const char* name) const;
    // The first light of that name, or null.
    scene_light* find_light(const char* name) const;
    // The first material of that name, or null.
    scene_material* find_material(const char* name) const;
    // The node with this id in the subtree from start (depth first), or null.
    vekey_node* find_node(unsigned short id, vekey_node* start) const;

    // Every mesh's bounding box from its vertices.
    void calc_bounds();
    // Runs each material's preparation.
    void prepare_materials();
    // Prints the scene's records on standard output.
    void debug() const;

    // Tracks (keyframe evaluation at the current frame).
    // Hermite tangents of the position tracks of node first, its siblings and their children (null: the whole tree).
    void init_tracks(vekey_node* first);
    // Position of node at frame: its spline plus parent's accumulated position, less the pivot; kept in acc_position.
    void eval_pos(vekey_node* node, vekey_node* parent, vector3d* out);
    // Field of view at frame, degrees, plus the parent's; kept in acc_fov.
    void eval_fov(vekey_node* node, vekey_node* parent, float* out);
    // Roll at frame, degrees, plus the parent's; kept in acc_roll.
    void eval_roll(vekey_node* node, vekey_node* parent, float* out);
    // Hotspot at frame, degrees, plus the parent's.
    void eval_hotspot(vekey_node* node, vekey_node* parent, float* out);
    // Falloff at frame, degrees, plus the parent's.
    void eval_falloff(vekey_node* node, vekey_node* parent, float* out);
    // Colour at frame (three floats into out), plus the parent's.
    void eval_color(vekey_node* node, vekey_node* parent, float* out);

    // Evaluation and camera. set_camera refuses an index outside the camera list:
    // it reports the reason, keeps the active camera and returns false.
    bool set_camera(int index);
    // Evaluates every track at frame, rebuilds the active camera, then frame += 2 (back to start_frame past end_frame).
    void animate();

    // Drawing.
    // Every mesh's face normals (unit, object space) and vertex normals (the mean of their faces'), with a progress line each.
    void calc_normals();
    // Draws every mesh through the active camera into a viewport-sized target; nothing without a camera.
    void render(uint32_t* pixels);
    // Draws mesh_cursor (render draws each mesh so).
    void draw_mesh(uint32_t* pixels);

private:
    void animate_node(vekey_node* node, vekey_node* parent);
};

// The show's start-up of its scene, in two steps so that tools can choose the camera.
// Load: viewport 512 x 288, render mode 0x24, then sceneload_file.
bool vescene_startup_load(vescene* scene, const char* path);
// Prepare: lights and materials on, debug print, materials, normals, tracks,
// set_camera(camera_index) unless it is negative, bounds. False when set_camera refuses.
bool vescene_startup_prepare(vescene* scene, int camera_index);
// Both, as the show runs them.
bool vescene_startup(vescene* scene, const char* path, int camera_index);
