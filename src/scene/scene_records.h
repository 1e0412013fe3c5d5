// The records a scene is made of: meshes and their faces, cameras, lights and
// materials. Plain structs with public fields in a fixed order; the 3DS loader
// fills them through the setters below, the drawing reads them every frame.
// A vescene owns them in its lists; programs reach them through its heads and find_
// functions.
#pragma once
#include <cstdint>

#include "math/matrix.h"
#include "math/vector3d.h"

constexpr int SCENE_NAME_SIZE = 256; // 255 characters and the NUL

// Copies at most SCENE_NAME_SIZE - 1 characters and always terminates.
void scene_copy_name(char* dst, const char* src);

struct scene_material;

struct scene_face {
    unsigned short a, b, c;   // indices into the mesh's vertex arrays
    scene_material* material; // null unless the file assigns one
    vector3d normal;          // object space, unit length (or zero)
};

struct scene_mesh {
    char name[SCENE_NAME_SIZE];
    vector3d* vertices;      // object space, as loaded
    vector3d* view_vertices; // camera space, rewritten for every drawn frame
    vector3d* normals;       // per-vertex normals
    float* uv;               // u, v per vertex
    scene_face* faces;
    scene_mesh* next;
    scene_material* material; // for faces that name none; nothing sets it
    int32_t vertex_count;
    vector3d bbox_max, bbox_min;
    int32_t face_count;
    vector3d position;        // world offset, written by the object node's position track
    int32_t render_slot;      // render_find_mode(render_mode)
    uint32_t render_mode;
    // Room in the arrays: the adds never write past what was allocated.
    int32_t vertex_capacity;
    int32_t face_capacity;

    // An empty mesh: no arrays, render mode 1 (points) in slot 0.
    scene_mesh();
    // Frees the vertex and face arrays.
    ~scene_mesh();
    scene_mesh(const scene_mesh&) = delete;
    scene_mesh& operator=(const scene_mesh&) = delete;

    // The four per-vertex arrays of count elements, all zero. Replaces earlier ones.
    void alloc_vertices(int count);
    // The face array of count records. Replaces an earlier one.
    void alloc_faces(int count);
    // Appends an object-space vertex; ignored once vertex_capacity are there.
    void add_vertex(float x, float y, float z);
    // Appends a face of three vertex indices, no material; ignored once face_capacity are there. flags are not kept.
    void add_face(unsigned short a, unsigned short b, unsigned short c, unsigned short flags);
    // Texture coordinates of vertex index; ignored outside the arrays.
    void set_uv(int index, float u, float v);
    // The material of face number face; ignored outside the face array.
    void set_face_material(scene_material* m, int face);
    // The mode flags and their slot in the render-mode table (render_find_mode).
    void set_render_mode(unsigned flags);
};

struct scene_camera {
    char name[SCENE_NAME_SIZE];
    vector3d position, target; // from the file
    float bank;                // roll in degrees, from the file
    float lens;                // focal length in millimetres
    matrix view, view_copy;    // built by update()
    vector3d eye, look_at;     // animated position and target
    float fov;                 // degrees, from the field-of-view track
    float roll;                // degrees, from the roll track
    float scale_x, scale_y;    // projection scales
    float aspect;              // height / width
    int32_t width, height, half_width, half_height;
    scene_camera* next;

    // A camera with every value 0 and identity matrices.
    scene_camera();
    // Viewport width and its half.
    void set_width(int w);
    // Viewport height and its half.
    void set_height(int h);
    // View matrix, roll and projection scales from eye, look_at, roll and fov.
    void update();
};

struct scene_light {
    char name[SCENE_NAME_SIZE];
    vector3d position;   // from the file (not swapped)
    vector3d direction;  // normalised animated position, refreshed by vescene::render
    uint32_t spot;       // 1 for a spotlight
    float spot_target[3];
    float hotspot, falloff; // degrees, from the file
    float color[3];         // r, g, b in 0..1, from the file
    uint8_t cast_shadows;
    vector3d anim_position, anim_target;
    float anim_color[3];
    float anim_hotspot, anim_falloff;
    scene_light* next;

    // A black point light at the origin, every value 0.
    scene_light();
    // Where a spotlight points; makes the light a spotlight.
    void set_target(float x, float y, float z);
    // The spotlight's hotspot cone, degrees.
    void set_hotspot(float h);
    // The spotlight's falloff cone, degrees.
    void set_falloff(float f);
    // The colour, r, g, b in 0..1.
    void set_color(float r, float g, float b);
    // Whether the light casts shadows (kept, not drawn).
    void set_shadow(bool on);
};

struct scene_map {
    char file[SCENE_NAME_SIZE];
    int32_t percent;
    uint32_t* pixels; // 0x00RRGGBB; nothing in the library attaches an image
    int32_t width, height;
};

enum scene_map_slot { MAP_TEXTURE = 0, MAP_SPECULAR, MAP_OPACITY, MAP_REFLECTION, MAP_BUMP, MAP_SLOTS };

struct scene_material {
    char name[SCENE_NAME_SIZE];
    int32_t ambient[3];  // 0..255
    int32_t diffuse[3];
    int32_t specular[3];
    int32_t shininess;   // percentage
    int32_t alpha;       // 255 - transparency * 2.5
    scene_map maps[MAP_SLOTS];
    uint8_t has_map[MAP_SLOTS];
    scene_material* next;

    // A material with no name, colours and alpha 0, no maps.
    scene_material();
    // Ambient colour, 0..255 per channel.
    void set_ambient(int r, int g, int b);
    // Diffuse colour, 0..255 per channel.
    void set_diffuse(int r, int g, int b);
    // Specular colour, 0..255 per channel.
    void set_specular(int r, int g, int b);
    // Shininess, a percentage.
    void set_shininess(int s);
    // alpha = 255 - percent * 2.5, truncated.
    void set_transparency(int percent);
    // The texture map's file name and strength (percent).
    void set_texmap(const char* name, int percent);
    // The specular map's file name and strength.
    void set_specmap(const char* name, int percent);
    // The opacity map's file name and strength.
    void set_opacmap(const char* name, int percent);
    // The reflection map's file name and strength.
    void set_reflmap(const char* name, int percent);
    // The bump map's file name and strength.
    void set_bumpmap(const char* name, int percent);
    // Preparation before drawing; there is nothing to do yet.
    bool prepare();
};
