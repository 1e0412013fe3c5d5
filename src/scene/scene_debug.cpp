// vescene::debug: the scene's own dump on standard output. The texts are fixed
// (tools and people read them), down to the missing colons of some key lines.
#include <cstdio>
#include <cstring>

#include "scene/vescene.h"

namespace {

// Each line is indented by four spaces so that it sits under the numbered item printed before it.
// A value wider than eight characters pushes the columns to the right and is not cut.
void print_vec(const char* label, const vector3d& v)
{
    std::printf("    %s => {%8.3f, %8.3f, %8.3f}\n", label, v.x, v.y, v.z);
}

// Objects and cameras have no case because print_node handles both itself, adding the mesh or
// camera name. The strings are literals, so the caller has nothing to free.
const char* type_name(unsigned short type)
{
    switch (type) {
    case NODE_AMBIENT: return "ambient";
    case NODE_CAMERA_TARGET: return "camera target";
    case NODE_LIGHT: return "light";
    case NODE_LIGHT_TARGET: return "light target";
    case NODE_SPOTLIGHT: return "spotlight";
    default: return "unknown";
    }
}

// Shared by the four tracks whose keys hold a single float. The two formats differ only in the
// colon after EF: an ease_from of 0.5 prints as EF:0.500000 or EF0.500000. Both consume the same
// eight arguments in the same order, so a change to one must be made to the other.
void print_float_keys(const char* in, const key_float* k, int n, bool colon)
{
    for (int i = 0; i < n; ++i)
        std::printf(colon ? "%s  Frame %i => %f T:%f C:%f B:%f ET:%f EF:%f\n"
                          : "%s  Frame %i => %f T:%f C:%f B:%f ET:%f EF%f\n",
                    in, k[i].frame, k[i].value, k[i].tension, k[i].continuity, k[i].bias,
                    k[i].ease_to, k[i].ease_from);
}

// Prints one node and its tracks without descending; print_tree does the walking. The indent
// string in starts every text line, and a track without keys leaves out its heading too.
void print_node(const vekey_node* n, const char* in)
{
    std::printf("%s Node %i (parent %i)\n", in, n->id, n->parent_id);
    std::printf("%s Name => %s\n", in, n->name);
    std::printf("%s Pivot => {%8.3f, %8.3f, %8.3f}\n", in, n->pivot.x, n->pivot.y, n->pivot.z);
    // The mesh or camera link may be null, and passing null to %s is undefined, so a literal
    // stands in for the name.
    if (n->type == NODE_OBJECT)
        std::printf("%s Node type => object (%s)\n", in, n->mesh ? n->mesh->name : "(null)");
    else if (n->type == NODE_CAMERA)
        std::printf("%s Node type => camera (%s)\n", in, n->camera ? n->camera->name : "(null)");
    else
        std::printf("%s Node type => %s\n", in, type_name(n->type));

    if (n->pos_count > 0) {
        std::printf("%s Position keys => %i\n", in, n->pos_count);
        for (int i = 0; i < n->pos_count; ++i) {
            const key_pos& k = n->pos_keys[i];
            // Position lines have their own shape: no colon after T, and a space before the line
            // break.
            std::printf("%s  Frame %i => {%8.3f, %8.3f, %8.3f} T%f C:%f B:%f ET:%f EF:%f \n", in, k.frame,
                        k.value.x, k.value.y, k.value.z, k.tension, k.continuity, k.bias, k.ease_to, k.ease_from);
        }
    }
    if (n->rot_count > 0) {
        std::printf("%s Rotation keys => %i\n", in, n->rot_count);
        for (int i = 0; i < n->rot_count; ++i) {
            const key_rot& k = n->rot_keys[i];
            // The rotation is shown as the stored axis and angle, with no conversion on the way
            // out.
            std::printf("%s  Frame %i => Axis{%8.3f, %8.3f, %8.3f} Angle{%8.3f} T:%f C:%f B:%f ET:%f EF:%f\n", in,
                        k.frame, k.axis.x, k.axis.y, k.axis.z, k.angle, k.tension, k.continuity, k.bias,
                        k.ease_to, k.ease_from);
        }
    }
    if (n->scale_count > 0) {
        std::printf("%s Scale keys => %i\n", in, n->scale_count);
        for (int i = 0; i < n->scale_count; ++i) {
            const key_scale& k = n->scale_keys[i];
            std::printf("%s  Frame %i => {%8.3f, %8.3f, %8.3f} T:%f C:%f B:%f ET:%f EF:%f\n", in, k.frame,
                        k.value.x, k.value.y, k.value.z, k.tension, k.continuity, k.bias, k.ease_to, k.ease_from);
        }
    }
    if (n->fov_count > 0) {
        std::printf("%s Fov keys => %i\n", in, n->fov_count);
        // Of the four single-float tracks, only this one asks for the colon after EF.
        print_float_keys(in, n->fov_keys, n->fov_count, true);
    }
    if (n->roll_count > 0) {
        std::printf("%s Roll keys => %i\n", in, n->roll_count);
        print_float_keys(in, n->roll_keys, n->roll_count, false);
    }
    if (n->color_count > 0) {
        std::printf("%s Color keys => %i\n", in, n->color_count);
        for (int i = 0; i < n->color_count; ++i) {
            const key_color& k = n->color_keys[i];
            // Three values per key do not fit print_float_keys, so the line is spelled out here,
            // again with no colon after EF.
            std::printf("%s  Frame %i => {%8.3f, %8.3f, %8.3f} T:%f C:%f B:%f ET:%f EF%f\n", in, k.frame, k.r, k.g,
                        k.b, k.tension, k.continuity, k.bias, k.ease_to, k.ease_from);
        }
    }
    if (n->morph_count > 0) {
        std::printf("%s Morph keys => %i\n", in, n->morph_count);
        for (int i = 0; i < n->morph_count; ++i) {
            const key_morph& k = n->morph_keys[i];
            // A morph key carries a name where the other tracks carry numbers.
            std::printf("%s  Frame %i => %s T:%f C:%f B:%f ET:%f EF%f\n", in, k.frame, k.name, k.tension,
                        k.continuity, k.bias, k.ease_to, k.ease_from);
        }
    }
    if (n->hotspot_count > 0) {
        std::printf("%s Hotspot keys => %i\n", in, n->hotspot_count);
        print_float_keys(in, n->hotspot_keys, n->hotspot_count, false);
    }
    if (n->falloff_count > 0) {
        std::printf("%s Falloff keys => %i\n", in, n->falloff_count);
        print_float_keys(in, n->falloff_keys, n->falloff_count, false);
    }
    // The blank line closes the node even when it has no keys, which keeps neighbouring nodes
    // apart.
    std::printf("\n");
}

// Depth-first, siblings in order, two spaces of indent per level.
void print_tree(const vekey_node* n, int depth)
{
    // Holds the widest indent, 2 * NODE_MAX_DEPTH spaces, plus the NUL, with two bytes to spare.
    char in[2 * NODE_MAX_DEPTH + 3];
    // Below the limit, depth 3 gives 6 spaces. From NODE_MAX_DEPTH on the width stays put, which
    // keeps the memset and the NUL inside the buffer; deeper nodes are still printed, just not
    // indented further.
    int w = depth < NODE_MAX_DEPTH ? 2 * depth : 2 * NODE_MAX_DEPTH;
    std::memset(in, ' ', static_cast<size_t>(w));
    in[w] = '\0';
    // Siblings are taken by the loop and children by recursion, so the call depth follows the
    // tree's levels and not the number of siblings. A leaf passes a null first_child, which ends
    // the nested call at once.
    for (; n != nullptr; n = n->next) {
        print_node(n, in);
        print_tree(n->first_child, depth + 1);
    }
}

// Indexed by scene_map_slot, so the order must follow that enum from MAP_TEXTURE to MAP_BUMP. A
// slot added there without a label here would leave a null pointer for printf.
const char* const map_label[MAP_SLOTS] = {"Texturemap", "Specmap", "Opacmap", "Reflectionmap", "Bumpmap"};

} // namespace

// Prints the five counts first, then one section for each kind of record that has any. Nothing in
// the scene is changed.
void vescene::debug() const
{
    std::printf("Debug info for vescene:\n");
    std::printf("Meshes: %i\n", mesh_count);
    std::printf("Lights: %i\n", light_count);
    std::printf("Cameras: %i\n", camera_count);
    std::printf("Keyframe nodes: %i\n", node_count);
    std::printf("Materials: %i\n", material_count);
    // The count decides whether the section appears, while the rows come from following the links,
    // so both must be kept in step. The same holds for the sections below.
    if (mesh_count > 0) {
        std::printf("\nMeshes:\n");
        // The printed number is the position in the list, counted from 0; it is not stored in the
        // record.
        int i = 0;
        for (const scene_mesh* m = mesh_head; m != nullptr; m = m->next)
            std::printf("  %i => '%s'\n", i++, m->name);
    }
    if (camera_count > 0) {
        std::printf("\nCameras:\n");
        int i = 0;
        for (const scene_camera* c = camera_head; c != nullptr; c = c->next) {
            std::printf("  %i => '%s'\n", i++, c->name);
            // These are the values from the file, not the animated eye and look_at, so they do not
            // follow the current frame.
            print_vec("Position", c->position);
            print_vec("Target", c->target);
            std::printf("    Bank => %8.3f\n", c->bank);
            std::printf("    Focus => %8.3f\n", c->lens);
        }
    }
    if (light_count > 0) {
        std::printf("\nLights:\n");
        int i = 0;
        for (const scene_light* l = light_head; l != nullptr; l = l->next) {
            std::printf("  %i => '%s'\n", i++, l->name);
            print_vec("Position", l->position);
            // Target and cones are printed only for a spotlight, which is what set_target turns a
            // light into.
            if (l->spot) {
                // spot_target is a plain float array, so a temporary vector is built for
                // print_vec.
                print_vec("Target", vector3d(l->spot_target[0], l->spot_target[1], l->spot_target[2]));
                std::printf("    Hotspot => %8.3f\n", l->hotspot);
                std::printf("    Falloff => %8.3f\n", l->falloff);
            }
            std::printf("    Color => {%1.5f, %1.5f, %1.5f}\n", l->color[0], l->color[1], l->color[2]);
            // The uint8_t is promoted to int in the variable arguments, so %i prints it as a
            // number.
            std::printf("    Cast shadows? %i\n", l->cast_shadows);
        }
    }
    if (node_count > 0) {
        std::printf("\nKeyframe nodes: (%i)\n", node_count);
        // Starts at the first root with no indent; further roots are reached as its siblings
        // through next.
        print_tree(first_root, 0);
    }
    if (material_count > 0) {
        std::printf("\nMaterials: (%i)\n", material_count);
        for (const scene_material* m = material_head; m != nullptr; m = m->next) {
            std::printf("\nMaterial name: %s\n", m->name);
            std::printf("Ambient => %i, %i, %i\n", m->ambient[0], m->ambient[1], m->ambient[2]);
            std::printf("Diffuse => %i, %i, %i\n", m->diffuse[0], m->diffuse[1], m->diffuse[2]);
            std::printf("Specular => %i, %i, %i\n", m->specular[0], m->specular[1], m->specular[2]);
            // Slots not marked in has_map are skipped, so a material without maps ends after its
            // three colours.
            for (int s = 0; s < MAP_SLOTS; ++s)
                if (m->has_map[s])
                    std::printf("%s %s, Percentage %i\n", map_label[s], m->maps[s].file, m->maps[s].percent);
        }
    }
    // The closing rule is printed for an empty scene as well.
    std::printf("-----\n");
}
