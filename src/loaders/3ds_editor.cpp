// 3DS editor chunks: ambient light, objects (triangle meshes, lights, cameras) and
// materials. 3D Studio is Z-up: mesh vertices, the mesh translation and camera
// positions and targets are stored with Y and Z swapped; light positions are not.
#include <cstring>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

namespace {

// A float colour channel, nominally 0..1, as 0..255: clamped, then rounded to the
// nearest (a NaN gives 0).
int colour_byte(float v)
{
    // The test is negated on purpose: comparisons with NaN are false, so NaN lands here as well.
    // Written as v <= 0 it would let NaN through to the cast below, which is undefined for it.
    if (!(v > 0.0f))
        return 0;
    // Also catches large values and infinity, so the cast only sees numbers below 1.
    if (v >= 1.0f)
        return 255;
    // Adding a half before truncation rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128, and the
    // largest float below 1 still gives 255.
    return static_cast<int>(v * 255.0f + 0.5f);
}

} // namespace

// Expects the colour sub-chunk to be entered already, because current.id chooses the layout.
// Returns false with rgb untouched when the data is too short. On success it stops just behind the
// three channels, and the caller seeks to sub_end.
bool sceneloader_3ds::read_material_colour(int64_t sub_end, int rgb[3])
{
    if (current.id == C3DS_COLOR_F || current.id == C3DS_LIN_COLOR_F) {
        // Three floats of four bytes.
        if (!need(12, sub_end))
            return false;
        float f[3];
        read_float_array(f, 3);
        for (int k = 0; k < 3; ++k)
            rgb[k] = colour_byte(f[k]);
        loader3ds_log(LOG_DEBUG, "  COLOR_F => (%f, %f, %f) = (%i, %i, %i)", f[0], f[1], f[2], rgb[0], rgb[1],
                      rgb[2]);
        return true;
    }
    // 0x0011 and 0x0012, and the byte layout for any other id.
    if (!need(3, sub_end))
        return false;
    // The bytes are already in 0..255 and need no scaling, unlike the floats above.
    for (int k = 0; k < 3; ++k)
        rgb[k] = read_u8();
    loader3ds_log(LOG_DEBUG, "  COLOR_24 => (%i, %i, %i)", rgb[0], rgb[1], rgb[2]);
    return true;
}

// Handles the children of the editor chunk one at a time. Objects and materials go to their own
// readers, which append to the shared scene; the ambient colour is stored directly, and the
// background colour is only logged.
void sceneloader_3ds::read_editor(int64_t parent_end)
{
    each_child(parent_end, [&](int64_t end) {
        // Copied because entering a sub-chunk replaces current, while the id is still needed below
        // to tell background from ambient light.
        const uint16_t id = current.id;
        switch (id) {
        case C3DS_MESH_VERSION:
            pass_known();
            break;
        case C3DS_SOLID_BGND:
        case C3DS_AMBIENT_LIGHT: {
            log_known();
            int64_t sub_end;
            // The order matters: sub_end is only usable once enter_subchunk has succeeded, and the
            // short circuit keeps need from reading it before that.
            if (!enter_subchunk(end, &sub_end) || !need(12, sub_end))
                break;
            float c[3];
            read_float_array(c, 3);
            if (id == C3DS_SOLID_BGND) {
                loader3ds_log(LOG_DEBUG, "Solid background color => (%f, %f, %f)", c[0], c[1], c[2]);
            } else {
                loader3ds_log(LOG_DEBUG, "Ambient color => (%f, %f, %f)", c[0], c[1], c[2]);
                scene->set_ambient(c[0], c[1], c[2]);
            }
            // Moves past whatever the sub-chunk holds after its three floats, so that it is not
            // taken for the next chunk header.
            seek_to(sub_end);
            break;
        }
        case C3DS_OBJECTBLOCK:
            log_known();
            // The name stands in front of the object's child chunks. Without its terminator there
            // is no telling where the first child begins, so the whole block is passed over.
            if (!read_name(end)) {
                warn("object block at offset %lld has a name without a terminator; skipped",
                     static_cast<long long>(end - current.length));
                seek_to(end);
                break;
            }
            if (enter(end))
                read_object_block(end);
            break;
        case C3DS_MATERIAL:
            log_known();
            if (enter(end))
                read_material(end);
            break;
        default:
            pass_unknown();
            break;
        }
    });
}

// Creates the meshes, lights and cameras of one named object. Spotlight and shadow chunks carry no
// reference to their light: they apply to scene->light_tail, the light added last, so the order of
// chunks decides which light they change.
void sceneloader_3ds::read_object_block(int64_t parent_end)
{
    // The object's name, kept apart from the name buffer, which later chunks reuse.
    char object_name[sizeof name];
    // Both arrays have the same size, so the full copy brings the terminator along.
    std::memcpy(object_name, name, sizeof name);
    each_child(parent_end, [&](int64_t end) {
        switch (current.id) {
        case C3DS_N_TRI_OBJECT:
            log_known();
            // Checked before add_mesh. If it refuses, the chunk is skipped with its children;
            // otherwise read_tri_mesh would pick up the previous mesh through mesh_tail.
            if (!room_for(scene->mesh_count, 1, "meshes")) {
                skip();
                break;
            }
            // Must come before read_tri_mesh, which fills scene->mesh_tail.
            scene->add_mesh(object_name);
            if (enter(end))
                read_tri_mesh(end);
            break;
        case C3DS_N_DIRECT_LIGHT: {
            log_known();
            // Skipping the whole chunk on refusal also passes over the spotlight and shadow data
            // inside it, which would otherwise change the light before.
            if (!room_for(scene->light_count, 2, "lights")) {
                skip();
                break;
            }
            if (!need(12, end))
                break;
            float p[3];
            read_float_array(p, 3);
            loader3ds_log(LOG_DEBUG, "Direct light position at => %f, %f, %f", p[0], p[1], p[2]);
            // The light is added before its colour is read, so one with a missing or short colour
            // sub-chunk still stays in the scene at its position.
            scene->add_light(object_name, p[0], p[1], p[2]);
            int64_t sub_end;
            if (!enter_subchunk(end, &sub_end) || !need(12, sub_end))
                break;
            float c[3];
            read_float_array(c, 3);
            loader3ds_log(LOG_DEBUG, "Light color => %f, %f, %f", c[0], c[1], c[2]);
            scene->light_tail->set_color(c[0], c[1], c[2]);
            // Goes to the end of the colour, not of the light: spotlight and shadow chunks nested
            // behind it are then met as children of this same loop.
            seek_to(sub_end);
            break;
        }
        case C3DS_DL_SPOTLIGHT: {
            log_known();
            if (scene->light_tail == nullptr) {
                // The offset stands just behind the six-byte header (two for the id, four for the
                // length), so six less is where the chunk starts.
                warn("spotlight chunk at offset %i comes before any light; skipped", offset - 6);
                skip();
                break;
            }
            // Five floats: the target's x, y and z, then hotspot and falloff. The target keeps the
            // file's axis order, like the light's position.
            if (!need(20, end))
                break;
            float s[5];
            read_float_array(s, 5);
            loader3ds_log(LOG_DEBUG, "Spotlight => (%f, %f, %f) Hotspot %f  Falloff %f", s[0], s[1], s[2], s[3], s[4]);
            scene->light_tail->set_target(s[0], s[1], s[2]);
            scene->light_tail->set_hotspot(s[3]);
            scene->light_tail->set_falloff(s[4]);
            break;
        }
        case C3DS_DL_SHADOWED:
            log_known();
            loader3ds_log(LOG_DEBUG, "Light casts shadows");
            if (scene->light_tail == nullptr)
                warn("shadow chunk at offset %i comes before any light; skipped", offset - 6);
            else
                scene->light_tail->set_shadow(true);
            // The chunk's presence alone is the signal; any content is passed over, with or
            // without a light to mark.
            skip();
            break;
        case C3DS_N_CAMERA: {
            log_known();
            if (!room_for(scene->camera_count, 4, "cameras")) {
                skip();
                break;
            }
            // Eight floats: position, target, bank angle and focus.
            if (!need(32, end))
                break;
            float c[8];
            read_float_array(c, 8);
            loader3ds_log(LOG_DEBUG,
                          "Camera Position => (%f, %f, %f)\n    Target => (%f, %f, %f)\n    Bank Angle => %f  Focus %f",
                          c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            // The second and third coordinates change places in both points: a stored position (1,
            // 2, 3) is passed on as (1, 3, 2). Bank angle and focus go through unchanged.
            scene->add_camera(object_name, c[0], c[2], c[1], c[3], c[5], c[4], c[6], c[7]);
            break;
        }
        // Neither flag is kept, so hidden and frozen objects are loaded like the others.
        case C3DS_OBJ_HIDDEN:
        case C3DS_OBJ_FROZEN:
            pass_known();
            break;
        default:
            pass_unknown();
            break;
        }
    });
}

// Fills the mesh that was added last. Mapping coordinates, material groups and the matrix work on
// the vertices and faces read so far, so they depend on the order of chunks in the file; only the
// check of face indices waits until the end.
void sceneloader_3ds::read_tri_mesh(int64_t parent_end)
{
    scene_mesh* mesh = scene->mesh_tail;
    each_child(parent_end, [&](int64_t end) {
        // Taken before the data is read, because offset moves on and the warnings should name the
        // chunk's beginning.
        const int32_t start = offset - 6;
        switch (current.id) {
        case C3DS_POINT_ARRAY: {
            log_known();
            // The first point array stands: coordinates and counts read since then belong to it.
            if (mesh->vertices != nullptr) {
                warn("second point array at offset %i in mesh '%s'; skipped", start, mesh->name);
                skip();
                break;
            }
            if (!need(2, end))
                break;
            int count = read_u16();
            loader3ds_log(LOG_DEBUG, "  Number of vertices: %i", count);
            // Whole vertices of three floats that fit in the rest of the chunk: with 125 bytes
            // left, room is 10. The count is cut to this before anything is allocated, so the loop
            // cannot run into the next chunk.
            int room = static_cast<int>((end - offset) / 12);
            if (count > room) {
                warn("point array at offset %i promises %i vertices but holds %i; the rest is dropped", start,
                     count, room);
                count = room;
            }
            mesh->alloc_vertices(count);
            for (int i = 0; i < count; ++i) {
                float v[3];
                read_float_array(v, 3);
                loader3ds_log(LOG_DEBUG, "    Vertex %i => (%f, %f, %f)", i, v[0], v[1], v[2]);
                // Swaps Y and Z: the file's (1, 2, 3) is stored as x = 1, y = 3, z = 2.
                mesh->add_vertex(v[0], v[2], v[1]);
            }
            mesh->vertex_count = count;
            break;
        }
        case C3DS_FACE_ARRAY: {
            log_known();
            if (mesh->faces != nullptr) {
                warn("second face array at offset %i in mesh '%s'; skipped", start, mesh->name);
                skip();
                break;
            }
            if (!need(2, end))
                break;
            int count = read_u16();
            // A face takes eight bytes: three vertex indices and a flag word, 16 bits each.
            int room = static_cast<int>((end - offset) / 8);
            if (count > room) {
                warn("face array at offset %i promises %i faces but holds %i; the rest is dropped", start, count,
                     room);
                count = room;
            }
            mesh->alloc_faces(count);
            loader3ds_log(LOG_DEBUG, "  Number of faces: %i", count);
            // The indices are checked once the whole mesh is read: the point array
            // may come after the faces.
            for (int i = 0; i < count; ++i) {
                uint16_t f[4];
                read_u16_array(f, 4);
                loader3ds_log(LOG_DEBUG, "    Face %i => (%i, %i, %i) with flag %x", i, f[0], f[1], f[2], f[3]);
                mesh->add_face(f[0], f[1], f[2], f[3]);
            }
            // Material groups are tested against this count, so it must hold the reduced number,
            // not the promised one.
            mesh->face_count = count;
            break; // the face array's own sub-chunks follow as children of this reader
        }
        case C3DS_MSH_MAT_GROUP: {
            log_known();
            if (!read_name(end)) {
                warn("material group at offset %i has a name without a terminator; skipped", start);
                seek_to(end);
                break;
            }
            // Looked up once for the whole group, among the materials the scene holds at this
            // point.
            scene_material* material = scene->find_material(name);
            if (!need(2, end))
                break;
            int count = read_u16();
            loader3ds_log(LOG_DEBUG, "  Number of faces having this texture: (%s) %i", name, count);
            int room = static_cast<int>((end - offset) / 2);
            if (count > room) {
                warn("material group at offset %i promises %i faces but holds %i; the rest is dropped", start,
                     count, room);
                count = room;
            }
            int bad = 0;
            for (int i = 0; i < count; ++i) {
                int index = read_u16();
                loader3ds_log(LOG_DEBUG, "    Face %i", index);
                // In a mesh of 12 faces the valid indices are 0..11, so 12 is already bad. Bad
                // entries are counted and reported in one warning after the loop.
                if (index >= mesh->face_count)
                    ++bad;
                else
                    mesh->set_face_material(material, index);
            }
            if (bad > 0)
                warn("material group '%s' names %i faces at or past the %i faces of mesh '%s'; those are skipped",
                     name, bad, mesh->face_count, mesh->name);
            break;
        }
        case C3DS_TEX_VERTS: {
            log_known();
            if (!need(2, end))
                break;
            int count = read_u16();
            loader3ds_log(LOG_DEBUG, "  Number of vertices having mapping coordinates: %i", count);
            if (count == 0)
                break;
            // A coordinate pair is two floats, eight bytes.
            int room = static_cast<int>((end - offset) / 8);
            if (count > room) {
                warn("texture vertices at offset %i promise %i entries but hold %i; the rest is dropped", start,
                     count, room);
                count = room;
            }
            if (count > mesh->vertex_count)
                warn("mesh '%s' has %i mapping coordinates for %i vertices; the extra ones are dropped", mesh->name,
                     count, mesh->vertex_count);
            for (int i = 0; i < count; ++i) {
                float uv[2];
                read_float_array(uv, 2);
                // Entry i belongs to vertex i. Surplus pairs are still read, only not stored: with
                // 10 pairs for 8 vertices the offset passes all 10, and the last two are dropped.
                if (i < mesh->vertex_count)
                    mesh->set_uv(i, uv[0], uv[1]);
                loader3ds_log(LOG_DEBUG, "    Mapping coordniate %i => (%f, %f)", i, uv[0], uv[1]);
            }
            break;
        }
        case C3DS_MESH_MATRIX: {
            log_known();
            // Four rows of three floats; the translation is the last row, m[9] to m[11].
            if (!need(48, end))
                break;
            float m[12];
            read_float_array(m, 12);
            loader3ds_log(LOG_DEBUG,
                          "  Mesh Matrix:\n  [%f\t%f\t%f\t0]\n  [%f\t%f\t%f\t0]\n  [%f\t%f\t%f\t0]\n  [%f\t%f\t%f\t1]",
                          m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
            // Only the translation row is kept: it moves the vertices to the mesh's pivot.
            const float tx = m[9], ty = m[11], tz = m[10];
            // The translation is swapped like the vertices, so both are in the same axis order
            // here. A stored translation (10, 20, 30) gives tx = 10, ty = 30, tz = 20, and a
            // vertex at (10, 30, 20) moves to the origin.
            for (int i = 0; i < mesh->vertex_count; ++i) {
                mesh->vertices[i].x -= tx;
                mesh->vertices[i].y -= ty;
                mesh->vertices[i].z -= tz;
            }
            break;
        }
        case C3DS_POINT_FLAG_ARRAY:
        case C3DS_MESH_COLOR:
        case C3DS_MESH_TEXTURE_INFO:
            pass_known();
            break;
        default:
            pass_unknown();
            break;
        }
    });
    // Has to follow the loop, when the final vertex count is known.
    check_face_indices(mesh);
}

// With the whole mesh read, every face must name vertices the mesh has. A face that
// does not is kept empty (all three indices 0), so that the face numbers of the
// material groups still fit; a mesh with faces but no vertices at all keeps none.
void sceneloader_3ds::check_face_indices(scene_mesh* mesh)
{
    if (mesh->face_count == 0)
        return;
    // Handled apart because without vertices even index 0 would be invalid, so the faces cannot be
    // kept as empty ones.
    if (mesh->vertex_count == 0) {
        warn("mesh '%s' has %i faces but no vertices; the faces are dropped", mesh->name, mesh->face_count);
        mesh->face_count = 0;
        return;
    }
    int bad = 0;
    for (int i = 0; i < mesh->face_count; ++i) {
        scene_face& f = mesh->faces[i];
        // One bad index empties the whole face: with 8 vertices, (5, 7, 8) becomes (0, 0, 0).
        // face_count stays the same, so the faces behind it keep their numbers.
        if (f.a >= mesh->vertex_count || f.b >= mesh->vertex_count || f.c >= mesh->vertex_count) {
            ++bad;
            f.a = f.b = f.c = 0;
        }
    }
    if (bad > 0)
        warn("%i faces of mesh '%s' name vertices at or past its %i vertices; kept as empty faces", bad, mesh->name,
             mesh->vertex_count);
}

// A name chunk starts a new material, and the data chunks after it fill that one through
// material_tail. The name therefore has to come first in the file.
void sceneloader_3ds::read_material(int64_t parent_end)
{
    each_child(parent_end, [&](int64_t end) {
        const int32_t start = offset - 6;
        // Kept because current describes the sub-chunk once one has been entered, and the setters
        // below are chosen by the outer id.
        const uint16_t id = current.id;
        // Fetched again for each child, so the chunk after a name sees the material just added.
        scene_material* mat = scene->material_tail;
        // A material's data chunk before any material header is skipped with a warning.
        auto orphan = [&](const char* what) {
            // False lets the case go on with mat. True means the chunk has already been skipped
            // and the case only has to break.
            if (mat != nullptr)
                return false;
            warn("material %s at offset %i comes before any material; skipped", what, start);
            skip();
            return true;
        };
        switch (id) {
        case C3DS_MAT_NAME:
            log_known();
            if (!read_name(end)) {
                warn("material name at offset %i has no terminator; skipped", start);
                seek_to(end);
                break;
            }
            if (room_for(scene->material_count, 8, "materials"))
                scene->add_material(name);
            break;
        case C3DS_MAT_AMBIENT:
        case C3DS_MAT_DIFFUSE:
        case C3DS_MAT_SPECULAR: {
            log_known();
            if (orphan("colour"))
                break;
            int64_t sub_end;
            int c[3];
            // Entering comes first: it sets sub_end and makes current the colour sub-chunk, whose
            // id read_material_colour tests.
            if (!enter_subchunk(end, &sub_end) || !read_material_colour(sub_end, c))
                break;
            if (id == C3DS_MAT_AMBIENT)
                mat->set_ambient(c[0], c[1], c[2]);
            else if (id == C3DS_MAT_DIFFUSE)
                mat->set_diffuse(c[0], c[1], c[2]);
            else
                mat->set_specular(c[0], c[1], c[2]);
            seek_to(sub_end);
            break;
        }
        case C3DS_MAT_SHININESS:
        case C3DS_MAT_SHIN2PCT:
        case C3DS_MAT_TRANSPARENCY: {
            log_known();
            if (orphan("percentage"))
                break;
            int64_t sub_end;
            if (!enter_subchunk(end, &sub_end) || !need(2, sub_end))
                break;
            int pct = read_u16();
            loader3ds_log(LOG_DEBUG, "  Percentage => %i%%", pct);
            // The third id of this group, C3DS_MAT_SHIN2PCT, is read and logged but not stored.
            if (id == C3DS_MAT_SHININESS)
                mat->set_shininess(pct);
            else if (id == C3DS_MAT_TRANSPARENCY)
                mat->set_transparency(pct);
            seek_to(sub_end);
            break;
        }
        case C3DS_MAT_TEXMAP:
        case C3DS_MAT_SPECMAP:
        case C3DS_MAT_OPACMAP:
        case C3DS_MAT_REFLMAP:
        case C3DS_MAT_BUMPMAP: {
            log_known();
            if (orphan("map"))
                break;
            int64_t sub_end;
            // A map chunk holds two sub-chunks in a row: first the percentage, then the file name.
            if (!enter_subchunk(end, &sub_end) || !need(2, sub_end))
                break;
            int pct = read_u16();
            loader3ds_log(LOG_DEBUG, "  Percentage => %i%%", pct);
            // Must happen before the next enter_subchunk, which expects the name's header here and
            // reuses sub_end.
            seek_to(sub_end);
            if (!enter_subchunk(end, &sub_end))
                break;
            if (!read_name(sub_end)) {
                // Goes back over the name bytes and the header to the start of the name's
                // sub-chunk: with 20 bytes read up to offset 126, that is 126 - 20 - 6 = 100.
                warn("map name at offset %i has no terminator; skipped", offset - name_length - 6);
                seek_to(sub_end);
                break;
            }
            // Uses the saved id, since current now describes the name's sub-chunk. The bump map is
            // the only one left for default.
            switch (id) {
            case C3DS_MAT_TEXMAP: mat->set_texmap(name, pct); break;
            case C3DS_MAT_SPECMAP: mat->set_specmap(name, pct); break;
            case C3DS_MAT_OPACMAP: mat->set_opacmap(name, pct); break;
            case C3DS_MAT_REFLMAP: mat->set_reflmap(name, pct); break;
            default: mat->set_bumpmap(name, pct); break;
            }
            seek_to(sub_end);
            break;
        }
        // Map names are read inside the map cases above; one met directly under the material
        // belongs to no map and is passed over.
        case C3DS_MAT_MAPNAME:
            pass_known();
            break;
        // The scales are only logged, so no material is needed and the orphan test is left out.
        case C3DS_MAT_USCALE:
        case C3DS_MAT_VSCALE: {
            log_known();
            if (!need(4, end))
                break;
            float s = read_float();
            loader3ds_log(LOG_DEBUG, id == C3DS_MAT_USCALE ? "uscale => %f" : "vscale => %f", s);
            break;
        }
        default:
            pass_unknown();
            break;
        }
    });
}
