/*
 * Builds the scene's records and fills them one value at a time. A mesh must have its arrays sized
 * before anything is added; the adds then append up to that capacity and drop the rest without a
 * report. Cameras, lights and materials mostly store what they are given, with no range check. A
 * mesh owns its arrays, but not the materials it and its faces point to.
 */
#include "scene/scene_records.h"

#include <cstring>

#include "render/modes.h"

// dst needs room for SCENE_NAME_SIZE bytes. The scan stops after 255 characters, so a
// 300-character name keeps its first 255 and gets its NUL at dst[255]. A null or empty src gives
// an empty name.
void scene_copy_name(char* dst, const char* src)
{
    size_t n = 0;
    if (src != nullptr)
        while (n < SCENE_NAME_SIZE - 1 && src[n] != '\0')
            ++n;
    // Keeps a null src away from memcpy, which requires valid pointers even for a length of zero.
    if (n > 0)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// ---- scene_mesh

scene_mesh::scene_mesh()
    : vertices(nullptr), view_vertices(nullptr), normals(nullptr), uv(nullptr), faces(nullptr),
      next(nullptr), material(nullptr), vertex_count(0), face_count(0), render_slot(0),
      render_mode(1), vertex_capacity(0), face_capacity(0)
{
    // Only the first byte is set, which is enough for an empty string.
    name[0] = '\0';
}

// The material and the next mesh are only pointed to and are not freed here.
scene_mesh::~scene_mesh()
{
    delete[] vertices;
    delete[] view_vertices;
    delete[] normals;
    delete[] uv;
    delete[] faces;
}

// Earlier vertices and texture coordinates are lost and the count restarts at 0, so call this
// before add_vertex and set_uv. A negative count is taken as 0.
void scene_mesh::alloc_vertices(int count)
{
    if (count < 0)
        count = 0;
    delete[] vertices;
    delete[] view_vertices;
    delete[] normals;
    delete[] uv;
    vertices = new vector3d[count];
    view_vertices = new vector3d[count];
    normals = new vector3d[count];
    // The trailing parentheses zero the floats, so a vertex that never gets set_uv has coordinates
    // 0, 0.
    uv = new float[2 * static_cast<size_t>(count)]();
    vertex_capacity = count;
    vertex_count = 0;
}

void scene_mesh::alloc_faces(int count)
{
    if (count < 0)
        count = 0;
    delete[] faces;
    faces = new scene_face[count]();
    face_capacity = count;
    face_count = 0;
}

void scene_mesh::add_vertex(float x, float y, float z)
{
    if (vertex_count >= vertex_capacity)
        return;
    vertices[vertex_count].set(x, y, z);
    ++vertex_count;
}

// The indices are stored unchecked, so faces may be added before their vertices. calc_normals and
// draw_mesh skip a face with an index beyond vertex_count.
void scene_mesh::add_face(unsigned short a, unsigned short b, unsigned short c, unsigned short)
{
    if (face_count >= face_capacity)
        return;
    scene_face& f = faces[face_count];
    f.a = a;
    f.b = b;
    f.c = c;
    // Clears any earlier assignment, so set_face_material must come after the face is added.
    f.material = nullptr;
    ++face_count;
}

void scene_mesh::set_uv(int index, float u, float v)
{
    // Tested against the capacity, not the count, so coordinates may be set before the vertices
    // are added. Index 3 fills uv[6] and uv[7].
    if (index < 0 || index >= vertex_capacity)
        return;
    uv[2 * index] = u;
    uv[2 * index + 1] = v;
}

void scene_mesh::set_face_material(scene_material* m, int face)
{
    if (face < 0 || face >= face_capacity)
        return;
    faces[face].material = m;
}

// Change the mode through here: draw_mesh reads both the flags and the slot, and writing
// render_mode alone would leave the old slot in use.
void scene_mesh::set_render_mode(unsigned flags)
{
    render_mode = flags;
    render_slot = render_find_mode(flags);
}

// ---- scene_camera

scene_camera::scene_camera()
    : bank(0), lens(0), fov(0), roll(0), scale_x(0), scale_y(0), aspect(0), width(0), height(0),
      half_width(0), half_height(0), next(nullptr)
{
    name[0] = '\0';
}

void scene_camera::set_width(int w)
{
    width = w;
    // Integer division: a width of 321 gives 160.
    half_width = w / 2;
}

void scene_camera::set_height(int h)
{
    height = h;
    half_height = h / 2;
}

// ---- scene_light

scene_light::scene_light()
    : spot(0), spot_target{0, 0, 0}, hotspot(0), falloff(0), color{0, 0, 0}, cast_shadows(0),
      anim_color{0, 0, 0}, anim_hotspot(0), anim_falloff(0), next(nullptr)
{
    name[0] = '\0';
}

void scene_light::set_target(float x, float y, float z)
{
    spot_target[0] = x;
    spot_target[1] = y;
    spot_target[2] = z;
    spot = 1;
}

void scene_light::set_hotspot(float h) { hotspot = h; }
void scene_light::set_falloff(float f) { falloff = f; }

// Sets the file's colour only; the lighting in draw_mesh reads anim_color, which is left alone.
void scene_light::set_color(float r, float g, float b)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
}

void scene_light::set_shadow(bool on) { cast_shadows = on ? 1 : 0; }

// ---- scene_material

scene_material::scene_material()
    : ambient{0, 0, 0}, diffuse{0, 0, 0}, specular{0, 0, 0}, shininess(0), alpha(0), maps{},
      has_map{0, 0, 0, 0, 0}, next(nullptr)
{
    name[0] = '\0';
}

void scene_material::set_ambient(int r, int g, int b)
{
    ambient[0] = r;
    ambient[1] = g;
    ambient[2] = b;
}

void scene_material::set_diffuse(int r, int g, int b)
{
    diffuse[0] = r;
    diffuse[1] = g;
    diffuse[2] = b;
}

void scene_material::set_specular(int r, int g, int b)
{
    specular[0] = r;
    specular[1] = g;
    specular[2] = b;
}

void scene_material::set_shininess(int s) { shininess = s; }

// 255 - percent * 2.5 in floating point, truncated toward zero: 40 % gives 155.
void scene_material::set_transparency(int percent)
{
    // 0 % gives 255, 33 % gives 172 from 172.5, and 100 % gives 5.
    alpha = static_cast<int32_t>(255.0 - percent * 2.5);
}

namespace {
// Marks the slot as used even when the name is empty, and leaves the map's pixels and size
// untouched. A second call for the same slot replaces the name and the percentage.
void set_map(scene_material* m, int slot, const char* name, int percent)
{
    scene_copy_name(m->maps[slot].file, name);
    m->maps[slot].percent = percent;
    m->has_map[slot] = 1;
}
} // namespace

void scene_material::set_texmap(const char* name, int percent) { set_map(this, MAP_TEXTURE, name, percent); }
void scene_material::set_specmap(const char* name, int percent) { set_map(this, MAP_SPECULAR, name, percent); }
void scene_material::set_opacmap(const char* name, int percent) { set_map(this, MAP_OPACITY, name, percent); }
void scene_material::set_reflmap(const char* name, int percent) { set_map(this, MAP_REFLECTION, name, percent); }
void scene_material::set_bumpmap(const char* name, int percent) { set_map(this, MAP_BUMP, name, percent); }

bool scene_material::prepare() { return true; }
