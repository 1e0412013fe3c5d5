// vescene: one loaded 3D scene. Meshes, cameras, lights and materials in lists
// appended at the tail, the keyframe node tree that animates them, the playback
// frame and the viewport its cameras project onto. Records stay where they were
// created for the life of the scene.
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

    vescene();
    ~vescene();
    vescene(const vescene&) = delete;
    vescene& operator=(const vescene&) = delete;

    void set_width(int w);
    void set_height(int h);
    void set_render_mode(unsigned flags);
    void set_ambient(float r, float g, float b);

    unsigned short add_mesh(const char* name);
    // Appends a mesh made elsewhere (an isosurface's, say) and takes it over: the
    // scene deletes it with its own meshes, so nothing else may. It keeps its name
    // and render mode. Returns its position in the list, as add_mesh does; a null
    // mesh, or one already in the list, is refused and the result is 0xFFFF.
    unsigned short adopt_mesh(scene_mesh* mesh);
    unsigned short add_camera(const char* name, float px, float py, float pz,
                              float tx, float ty, float tz, float bank, float lens);
    unsigned short add_light(const char* name, float x, float y, float z);
    unsigned short add_material(const char* name);
    // Returns 1 when the node went into the tree, 0 when its parent id names no node.
    unsigned short add_node(unsigned short type, unsigned short parent_id);

    scene_mesh* find_mesh(const char* name) const;
    scene_camera* find_camera(const char* name) const;
    scene_light* find_light(const char* name) const;
    scene_material* find_material(const char* name) const;
    vekey_node* find_node(unsigned short id, vekey_node* start) const;

    void calc_bounds();
    void prepare_materials();
    void debug() const;

    // Tracks (keyframe evaluation at the current frame).
    void init_tracks(vekey_node* first);
    void eval_pos(vekey_node* node, vekey_node* parent, vector3d* out);
    void eval_fov(vekey_node* node, vekey_node* parent, float* out);
    void eval_roll(vekey_node* node, vekey_node* parent, float* out);
    void eval_hotspot(vekey_node* node, vekey_node* parent, float* out);
    void eval_falloff(vekey_node* node, vekey_node* parent, float* out);
    void eval_color(vekey_node* node, vekey_node* parent, float* out);

    // Evaluation and camera. set_camera refuses an index outside the camera list:
    // it reports the reason, keeps the active camera and returns false.
    bool set_camera(int index);
    void animate();

    // Drawing.
    void calc_normals();
    void render(uint32_t* pixels);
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
