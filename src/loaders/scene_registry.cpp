// Scene-loader registry: the loader is chosen by the file name's extension.
#include <cstring>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"

bool sceneload_file(vescene* scene, const char* path)
{
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    if (dot == nullptr)
        return false;
    const char* ext = dot + 1;
    loader3ds_log(LOG_DEBUG, "file extension in sceneload_file found to be of .%s type", ext);
    if (std::strcmp(ext, "3ds") == 0) {
        sceneloader_3ds loader;
        return loader.load_file(scene, path);
    }
    return true; // no loader for this extension: nothing is loaded
}
