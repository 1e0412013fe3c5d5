// object3d: one classic polygon mesh in a record of fixed size, no pointers.
// Every array holds OBJECT_MAX entries; nothing here allocates. The record is
// about half a megabyte: keep it in static storage or on the heap, never on the stack.
// The classic pipeline on it: object_load_asc (asc_loader.h) once; then each frame its
// matrices and object_transform (object_transform.h, mat4.h), a sort (object_sort.h),
// object_project, and one of the drawers (object_draw.h, line_aa.h).
#pragma once
#include <cstdint>

constexpr int OBJECT_MAX = 4096;         // vertices and faces
constexpr int OBJECT_NAME_SIZE = 20;     // 19 characters and the terminator

// Seven 32-bit words. `vertices` use x, y, z, u, v; `work_vertices` use x, y, z
// and the texel coordinates iu, iv (u * 256, v * 256 of a 256 x 256 texture);
// `screen_vertices` use x and y (float pixels).
struct object_vertex {
    float x, y, z;
    float u, v;
    int32_t iu, iv;
};

// A triangle. An edge flag of exactly 1 makes the wire-frame drawers draw that edge.
// `visible` is written by the sorts; the point sort uses the byte of face i for vertex i.
struct object_face {
    uint16_t a, b, c;
    uint8_t edge_ab, edge_bc, edge_ca;
    uint8_t visible;
};

struct object3d {
    char name[OBJECT_NAME_SIZE];        // as written in the file, quotes included
    int32_t vertex_count;
    int32_t face_count;
    int32_t sort_key[OBJECT_MAX];       // depth key per face (or per vertex for points)
    int32_t draw_order[OBJECT_MAX];     // indices, largest key first after a sort
    object_vertex vertices[OBJECT_MAX];
    object_vertex work_vertices[OBJECT_MAX];
    object_vertex screen_vertices[OBJECT_MAX];
    object_face faces[OBJECT_MAX];
    float light_dir[3];                 // unit direction x, y, z
    float face_normals[OBJECT_MAX][3];  // object space, length about 256
    float work_normals[OBJECT_MAX][3];
    float camera_position[3];
    float camera_target[3];
    float vertex_matrix[16];            // row-major, row vectors from the left
    float normal_matrix[16];
    int32_t has_camera;                 // set by the caller: read the camera section
    int32_t has_uv;                     // set by the caller: read U and V per vertex
    int32_t dot_colour[3], dot_lit;     // red, green, blue 0..255 and the lighting flag
    int32_t wire_colour[3], wire_lit;
    int32_t fill_colour[3], fill_lit;
};
