// Scene drawing: camera-space transform, facing test, lighting with the ambient
// colour and directional lights, near clip, projection and the mesh's render mode.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "render/modes_inside.h"
#include "render/polygon.h"
#include "scene/vescene.h"

namespace {
inline vector3d sub(const vector3d& a, const vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vector3d cross(const vector3d& a, const vector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(const vector3d& a, const vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A vertex of the drawn mesh projected both ways, once per frame: the facing
// point with |z| for the facing test (kept apart, so that the test reads a small
// array), and x, y with the signed z for a face that needs no near cut (z < 0
// in front, so this is the point reflection of the facing one) with the
// camera-space z and the screen edges that keep that point.
struct facing_point {
    float x, y;
};
struct projected_vertex {
    float x, y, z;
    unsigned keeps; // screen_window_keeps of (x, y, z), with CAMERA_IN_RANGE and SCREEN_IN_RANGE
};
// Bits of projected_vertex::keeps above the four edges, for the renderer's range
// of values (poly_values_in_range): the camera-space x, y and z, which the near
// clip tests, and the x, y and z projected, which the screen clip tests.
constexpr unsigned CAMERA_IN_RANGE = 16u;
constexpr unsigned SCREEN_IN_RANGE = 32u;
constexpr unsigned KEPT_IN_RANGE = 15u | SCREEN_IN_RANGE;
inline bool in_range(float f) { return std::fabs(f) <= RENDER_VALUE_LIMIT; } // false for NaN
std::vector<facing_point> facing;        // the mesh being drawn
std::vector<projected_vertex> projected; // the same
inline bool faces_camera(const facing_point& a, const facing_point& b, const facing_point& c)
{
    // vector3d_ccw
    const float k = (a.y - b.y) * (c.x - a.x) - (a.x - b.x) * (c.y - a.y);
    return k <= 0.0f;
}

// Float to channel: truncation toward zero, capped at 255. Colours from a file can be
// anything (negative, huge, not a number); they are held to 0..255 before converting.
inline int32_t channel(float c)
{
    if (!(c < 255.0f))
        return 255;
    return c > 0.0f ? static_cast<int32_t>(c) : 0;
}
} // namespace

void vescene::calc_normals()
{
    for (scene_mesh* m = mesh_head; m != nullptr; m = m->next) {
        std::printf("Calculating normals for %s [%i faces %i vertices]...\n", m->name, m->face_count,
                    m->vertex_count);
        for (int i = 0; i < m->face_count; ++i) {
            scene_face& f = m->faces[i];
            if (f.a >= m->vertex_count || f.b >= m->vertex_count || f.c >= m->vertex_count) {
                f.normal.set(0, 0, 0);
                continue;
            }
            const vector3d& va = m->vertices[f.a];
            f.normal = cross(sub(m->vertices[f.b], va), sub(m->vertices[f.c], va));
            f.normal.normalize(); // a zero-length normal stays (0, 0, 0)
        }
        // Vertex normal: the mean of the normals of the faces that use it, not renormalised.
        std::vector<int> uses(static_cast<size_t>(m->vertex_count), 0);
        for (int i = 0; i < m->vertex_count; ++i)
            m->normals[i].set(0, 0, 0);
        for (int i = 0; i < m->face_count; ++i) {
            const scene_face& f = m->faces[i];
            if (f.a >= m->vertex_count || f.b >= m->vertex_count || f.c >= m->vertex_count)
                continue;
            // A face counts once for each vertex it uses, even with two equal corners.
            const unsigned short corner[3] = {f.a, f.b, f.c};
            for (int k = 0; k < 3; ++k) {
                unsigned short v = corner[k];
                if ((k > 0 && v == corner[0]) || (k > 1 && v == corner[1]))
                    continue;
                vector3d& n = m->normals[v];
                n.set(n.x + f.normal.x, n.y + f.normal.y, n.z + f.normal.z);
                ++uses[v];
            }
        }
        for (int i = 0; i < m->vertex_count; ++i)
            if (uses[static_cast<size_t>(i)] > 0) {
                float c = static_cast<float>(uses[static_cast<size_t>(i)]);
                vector3d& n = m->normals[i];
                n.set(n.x / c, n.y / c, n.z / c);
            }
    }
}

void vescene::render(uint32_t* pixels)
{
    if (active_camera == nullptr)
        return; // no camera chosen: nothing to look through
    // Every vertex into camera space once; faces share them. matrix::transform
    // written out here, the same sums in the same order, from a copy of the
    // matrix the stores cannot touch.
    float k[16];
    std::memcpy(k, active_camera->view.m, sizeof k);
    for (scene_mesh* m = mesh_head; m != nullptr; m = m->next) {
        const vector3d at = m->position;
        for (int i = 0; i < m->vertex_count; ++i) {
            const vector3d& v = m->vertices[i];
            const float x = v.x + at.x, y = v.y + at.y, z = v.z + at.z;
            m->view_vertices[i].set(x * k[0] + y * k[4] + z * k[8] + k[12], x * k[1] + y * k[5] + z * k[9] + k[13],
                                    x * k[2] + y * k[6] + z * k[10] + k[14]);
        }
    }
    // A light shines from its position towards the origin, as a directional light.
    for (light_cursor = light_head; light_cursor != nullptr; light_cursor = light_cursor->next) {
        light_cursor->direction = light_cursor->anim_position;
        light_cursor->direction.normalize();
    }
    for (mesh_cursor = mesh_head; mesh_cursor != nullptr; mesh_cursor = mesh_cursor->next)
        draw_mesh(pixels);
}

void vescene::draw_mesh(uint32_t* pixels)
{
    scene_mesh* m = mesh_cursor;
    if (m == nullptr || active_camera == nullptr || m->face_count == 0)
        return;
    // A textured mesh with nothing to take a texture from draws flat, depth-tested and blended.
    if ((m->render_mode & RENDER_TEXTURE) && m->faces[0].material == nullptr && m->material == nullptr)
        m->render_slot = render_find_mode(0x64);

    // The fill and outline modes clip to the screen before anything else (a
    // textured one once it has its texture): a face the clip leaves nothing of
    // can be passed over.
    const int slot = m->render_slot;
    const uint32_t slot_flags = slot >= 0 && slot < RENDER_MODE_COUNT ? render_mode_table[slot].flags : RENDER_POINT;
    const bool clipped_slot = (slot_flags & RENDER_POINT) == 0 && pixels != nullptr;
    const bool textured_slot = (slot_flags & RENDER_TEXTURE) != 0;
    const bool shaded_slot = (slot_flags & RENDER_GOURAUD) != 0;
    const bool per_vertex = (m->render_mode & RENDER_VERTEX_COLOR) != 0;
    const bool textured = (m->render_mode & RENDER_TEXTURE) != 0;
    const float sx = active_camera->scale_x, sy = active_camera->scale_y;
    const float hw = static_cast<float>(render_ctx.half_width), hh = static_cast<float>(render_ctx.half_height);

    // The near clip keeps z <= near_point.z when the far point lies beyond it
    // (as render_set_depth_clip is always given it); a face with every corner on
    // the other side comes out of it empty.
    const float near_z = render_clip.near_point.z;
    const bool near_keeps_below = render_clip.far_point.z < near_z && render_clip.far_point.x == render_clip.near_point.x &&
                                  render_clip.far_point.y == render_clip.near_point.y;
    // A window of one comparison per edge tells from each corner which edges keep it.
    const screen_window window = render_clip.window;
    const bool masks = window.single;

    // x * s / |z| is x * s / z with the sign turned for z < 0 (z = -0 included):
    // one division gives both projections.
    if (projected.size() < static_cast<size_t>(m->vertex_count)) {
        projected.resize(static_cast<size_t>(m->vertex_count));
        facing.resize(static_cast<size_t>(m->vertex_count));
    }
    // One loop for each kind of window, with no branch inside.
    bool all_front = true;
    unsigned keep_all = ~0u, keep_any = 0u;
    auto project = [&](auto kind) {
        constexpr int K = decltype(kind)::value; // 0 level edges, 1 other masks, 2 none
        const vector3d* view = m->view_vertices;
        projected_vertex* out = projected.data();
        facing_point* face_out = facing.data();
        bool front = true;
        unsigned all = ~0u, any = 0u;
        for (int i = 0; i < m->vertex_count; ++i) {
            const vector3d& p = view[i];
            const float dx = p.x * sx / p.z, dy = p.y * sy / p.z;
            // hw - dx is hw + -dx to the bit.
            const bool turn = std::signbit(p.z);
            face_out[i] = {hw + (turn ? -dx : dx), hh + (turn ? -dy : dy)};
            projected_vertex& q = out[i];
            q.x = dx + hw;
            q.y = dy + hh;
            q.z = p.z;
            unsigned keeps = 0u;
            if constexpr (K == 0)
                keeps = screen_window_keeps_xy(window, q.x, q.y);
            else if constexpr (K == 1)
                keeps = screen_window_keeps(window, vector3d(q.x, q.y, p.z));
            // The tests all but always pass.
            const unsigned z_in_range = in_range(p.z);
            keeps |= (z_in_range & in_range(p.x) & in_range(p.y)) * CAMERA_IN_RANGE |
                     (z_in_range & in_range(q.x) & in_range(q.y)) * SCREEN_IN_RANGE;
            q.keeps = keeps;
            front &= p.z <= near_z;
            all &= keeps;
            any |= keeps;
        }
        all_front = front;
        keep_all = all;
        keep_any = any;
    };
    if (window.xy)
        project(std::integral_constant<int, 0>{});
    else if (masks)
        project(std::integral_constant<int, 1>{});
    else
        project(std::integral_constant<int, 2>{});

    // Every vertex in front of the near plane and outside one screen edge (inside
    // the ones before it), projected in range: the screen clip leaves nothing of
    // any face, and the faces leave the clip state as an empty polygon does, if
    // one faces the camera.
    if (masks && near_keeps_below && all_front && clipped_slot && !textured_slot && (keep_all & SCREEN_IN_RANGE) != 0) {
        const int e = screen_window_first_edge(keep_all);
        if (e < 4 && ((keep_any >> e) & 1u) == 0) {
            for (int i = 0; i < m->face_count; ++i) {
                const scene_face& face = m->faces[i];
                if (face.a < m->vertex_count && face.b < m->vertex_count && face.c < m->vertex_count &&
                    faces_camera(facing[face.a], facing[face.b], facing[face.c])) {
                    poly_clip_screen_empty();
                    break;
                }
            }
            return;
        }
    }

    render_polygon poly{};
    bool corners_written = false; // the flat corner colours of a face in poly, untouched by a clip since
    for (int i = 0; i < m->face_count; ++i) {
        const scene_face& face = m->faces[i];
        const unsigned short idx[3] = {face.a, face.b, face.c};
        if (idx[0] >= m->vertex_count || idx[1] >= m->vertex_count || idx[2] >= m->vertex_count)
            continue;
        // Facing test on the |z| projection: clockwise on screen is culled.
        if (!faces_camera(facing[idx[0]], facing[idx[1]], facing[idx[2]]))
            continue;
        const projected_vertex* s[3] = {&projected[idx[0]], &projected[idx[1]], &projected[idx[2]]};
        poly.count = 3;

        const scene_material* mat = face.material != nullptr ? face.material : m->material;
        const bool from_material = use_materials && mat != nullptr;

        // Texture coordinates: texels of the material's texture map, or a fixed 10, 10
        // (set below, once the face is known to be drawn). A face without a map keeps
        // the texture and coordinates of the one before.
        if (textured && mat != nullptr && mat->has_map[MAP_TEXTURE]) {
            const scene_map& map = mat->maps[MAP_TEXTURE];
            poly_set_texture(&poly, map.pixels, map.width, map.height);
            for (int k = 0; k < 3; ++k) {
                poly.vertices[k].u = static_cast<float>(map.width) * m->uv[2 * idx[k]];
                poly.vertices[k].v = static_cast<float>(map.height) * m->uv[2 * idx[k] + 1];
            }
        }

        // Faces that draw nothing in a fill or outline mode are not lit: one
        // wholly in front of the near plane whose projection lies wholly outside
        // one screen edge (the screen clip leaves none of it), and one wholly
        // behind the plane (the near clip leaves none). The clip state is left
        // as drawing them would leave it.
        const bool clip_first = clipped_slot && (!textured_slot || (poly.texture && poly.texture_width > 0 && poly.texture_height > 0));
        const bool front[3] = {s[0]->z <= near_z, s[1]->z <= near_z, s[2]->z <= near_z};
        const bool in_front = near_keeps_below && front[0] && front[1] && front[2];
        // Wholly inside the window with every value in range (the colours are
        // 0..255 below): the renderer is told so and skips the screen clip.
        bool inside = false;
        if (in_front) {
            const unsigned all = s[0]->keeps & s[1]->keeps & s[2]->keeps;
            const unsigned any = s[0]->keeps | s[1]->keeps | s[2]->keeps;
            // A value out of range in camera space: the near clip leaves nothing,
            // and the screen clip then leaves the state of an empty polygon.
            bool values = (all & CAMERA_IN_RANGE) != 0;
            for (int k = 0; values && textured && k < 3; ++k)
                values = in_range(poly.vertices[k].u) && in_range(poly.vertices[k].v);
            if (!values) {
                if (clip_first)
                    poly_clip_screen_empty();
                continue;
            }
            // In range: the near clip leaves it as it is. Its state stays where no
            // screen clip follows, here or in the mode's entry: a mode that does
            // not clip or has no texture to draw with, and a face out of range
            // once projected, which the screen clip drops without a pass.
            if (!clip_first || (all & SCREEN_IN_RANGE) == 0) {
                poly_clip_near_kept();
                if (clip_first)
                    continue;
            }
            // Wholly inside the window: nothing to ask; outside an edge: nothing to
            // draw; across an edge: drawn, the mode's clip cutting it (the masks
            // are the clip's own test, so asking it again would find the same);
            // a window without masks: the clip's own test.
            const int e = masks ? screen_window_first_edge(all) : -1;
            if (clip_first && e >= 0 && e < 4 && ((any >> e) & 1u) == 0) {
                poly_clip_screen_empty();
                continue;
            }
            for (int k = 0; k < 3; ++k)
                poly.vertices[k].position.set(s[k]->x, s[k]->y, s[k]->z);
            if (clip_first && e < 0 && poly_screen_outside(&poly))
                continue;
            inside = (all & KEPT_IN_RANGE) == KEPT_IN_RANGE;
        } else {
            if (clip_first && near_keeps_below && !(front[0] || front[1] || front[2])) {
                poly_clip_screen_empty();
                continue;
            }
            for (int k = 0; k < 3; ++k)
                poly.vertices[k].position = m->view_vertices[idx[k]];
        }
        if (!textured)
            for (int k = 0; k < 3; ++k) {
                poly.vertices[k].u = 10.0f;
                poly.vertices[k].v = 10.0f;
            }

        // Base colour: the material's ambient under the scene's ambient, else the ambient alone.
        float base[3];
        poly.alpha = 256;
        if (from_material) {
            for (int c = 0; c < 3; ++c)
                base[c] = static_cast<float>(mat->ambient[c]) * ambient[c];
            poly.alpha = mat->alpha;
        } else {
            for (int c = 0; c < 3; ++c)
                base[c] = ambient[c] * 255.0f;
        }

        // Lights: |L . n| lights both sides of a face alike.
        if (!per_vertex) {
            float face_col[3] = {base[0], base[1], base[2]};
            for (const scene_light* l = use_lights ? light_head : nullptr; l != nullptr; l = l->next) {
                const float* lc = l->anim_color;
                const float d = std::fabs(dot(l->direction, face.normal));
                if (d == 0.0f)
                    continue;
                if (from_material)
                    for (int c = 0; c < 3; ++c)
                        face_col[c] += static_cast<float>(mat->diffuse[c]) * lc[c] * d;
                else
                    for (int c = 0; c < 3; ++c)
                        face_col[c] += d * lc[c] * 255.0f;
            }
            poly.r = channel(face_col[0]);
            poly.g = channel(face_col[1]);
            poly.b = channel(face_col[2]);
            // Corner colours only a shaded mode reads. Any other takes those an
            // earlier face wrote unseen: one value on all three corners, in
            // 0..255, which each clip treats as it treats this face's (a cut
            // keeps it as it is or makes the same of it). A clip writes the
            // corners in place, so after one they are written again.
            if (shaded_slot || !corners_written) {
                corners_written = true;
                const int32_t r = channel(base[0]), g = channel(base[1]), b = channel(base[2]);
                for (int k = 0; k < 3; ++k) {
                    poly.vertices[k].r = r;
                    poly.vertices[k].g = g;
                    poly.vertices[k].b = b;
                }
            }
        } else {
            float vert_col[3][3];
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    vert_col[k][c] = base[c];
            for (const scene_light* l = use_lights ? light_head : nullptr; l != nullptr; l = l->next) {
                const float* lc = l->anim_color;
                for (int k = 0; k < 3; ++k) {
                    const float d = std::fabs(dot(l->direction, m->normals[idx[k]]));
                    for (int c = 0; c < 3; ++c)
                        vert_col[k][c] += from_material ? static_cast<float>(mat->diffuse[c]) * lc[c] * d
                                                        : d * lc[c] * 255.0f;
                }
            }
            poly.r = channel(base[0]);
            poly.g = channel(base[1]);
            poly.b = channel(base[2]);
            for (int k = 0; k < 3; ++k) {
                for (int c = 0; c < 3; ++c)
                    if (vert_col[k][c] > 255.0f)
                        vert_col[k][c] = 255.0f;
                poly.vertices[k].r = channel(vert_col[k][0]);
                poly.vertices[k].g = channel(vert_col[k][1]);
                poly.vertices[k].b = channel(vert_col[k][2]);
            }
        }

        // Cut at the near plane, then project with the signed depth (z < 0 in front),
        // the point reflection of the facing projection: the winding is the same.
        // A triangle wholly in front of the plane comes out of the pass unchanged, so
        // the pass is only run when a corner lies behind it.
        // Such a triangle takes its corners' projections made above.
        if (!in_front) {
            poly_clip_near(&poly);
            for (int k = 0; k < poly.count; ++k) {
                vector3d& p = poly.vertices[k].position;
                p.x = p.x * sx / p.z + hw;
                p.y = p.y * sy / p.z + hh;
            }
        }
        if (inside) {
            render_draw_poly_inside(pixels, &poly, m->render_slot);
        } else {
            render_draw_poly(pixels, &poly, m->render_slot);
            corners_written = false;
        }
    }
}
