// Per-frame evaluation of the node tree and the choice of the active camera.
#include "log/log.h"
#include "scene/vescene.h"

bool vescene::set_camera(int index)
{
    scene_camera* c = camera_head;
    for (int i = 0; c != nullptr && i < index; ++i)
        c = c->next;
    if (index < 0 || c == nullptr) {
        log_format(LOG_ERROR, true, "vescene::set_camera: camera %i requested, but the scene holds %i camera%s",
                   index, camera_count, camera_count == 1 ? "" : "s");
        return false;
    }
    active_camera = c;
    active_camera_index = index;
    c->update();
    return true;
}

// Evaluates one node into its linked record (or into scratch when it has none, so
// that its children still inherit), then its children with it as their parent.
void vescene::animate_node(vekey_node* node, vekey_node* parent)
{
    vector3d pos;
    float scalar[3];
    switch (node->type) {
    case NODE_OBJECT:
        eval_pos(node, parent, node->mesh ? &node->mesh->position : &pos);
        break;
    case NODE_CAMERA:
        eval_pos(node, parent, node->camera ? &node->camera->eye : &pos);
        eval_fov(node, parent, node->camera ? &node->camera->fov : scalar);
        eval_roll(node, parent, node->camera ? &node->camera->roll : scalar);
        break;
    case NODE_CAMERA_TARGET:
        eval_pos(node, parent, node->camera ? &node->camera->look_at : &pos);
        break;
    case NODE_LIGHT:
        eval_pos(node, parent, node->light ? &node->light->anim_position : &pos);
        eval_color(node, parent, node->light ? node->light->anim_color : scalar);
        break;
    case NODE_LIGHT_TARGET:
        eval_pos(node, parent, node->light ? &node->light->anim_target : &pos);
        break;
    case NODE_SPOTLIGHT:
        eval_pos(node, parent, node->light ? &node->light->anim_position : &pos);
        eval_hotspot(node, parent, node->light ? &node->light->anim_hotspot : scalar);
        eval_falloff(node, parent, node->light ? &node->light->anim_falloff : scalar);
        break;
    default: // ambient and unknown nodes carry nothing the drawing uses
        break;
    }
    for (vekey_node* c = node->first_child; c != nullptr; c = c->next)
        animate_node(c, node);
}

// Evaluates the current frame, then steps two keyframes on; past the end frame the
// counter goes back to the start frame (a frame equal to the end is still shown).
void vescene::animate()
{
    for (vekey_node* r = first_root; r != nullptr; r = r->next)
        animate_node(r, nullptr);
    frame = frame + 2.0f;
    if (frame > static_cast<float>(end_frame))
        frame = static_cast<float>(start_frame);
    if (active_camera != nullptr)
        active_camera->update();
}
