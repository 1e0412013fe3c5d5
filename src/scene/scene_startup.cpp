// The start-up of the show's scene: viewport and render mode, the load, then the
// one-time preparation (flags, debug dump, materials, normals, splines, camera, bounds).
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

bool vescene_startup_load(vescene* scene, const char* path)
{
    scene->set_width(512);
    scene->set_height(288);
    scene->set_render_mode(0x24);
    return sceneload_file(scene, path);
}

bool vescene_startup_prepare(vescene* scene, int camera_index)
{
    scene->use_lights = 1;
    scene->use_materials = 1;
    scene->debug();
    scene->prepare_materials();
    scene->calc_normals();
    scene->init_tracks(nullptr);
    if (camera_index >= 0 && !scene->set_camera(camera_index))
        return false;
    scene->calc_bounds();
    return true;
}

bool vescene_startup(vescene* scene, const char* path, int camera_index)
{
    return vescene_startup_load(scene, path) && vescene_startup_prepare(scene, camera_index);
}
