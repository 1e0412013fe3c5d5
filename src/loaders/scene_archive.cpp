// Scene loading from a pack-archive member: the member's bytes go to the loader's
// memory-image entry together with their count, so the loader never reads past them.
#include <cstring>
#include <memory>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "pack/vepak.h"

bool sceneload_archive(vepak* archive, vescene* scene, const char* name)
{
    const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    if (dot == nullptr)
        return false;
    const char* ext = dot + 1;
    loader3ds_log(LOG_DEBUG, "file extension in sceneload_archive found to be of .%s type", ext);
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(archive != nullptr ? archive->getdata(name, &size) : nullptr);
    if (!bytes) {
        log_message("Unable to load file!", LOG_ERROR, true);
        return false;
    }
    if (std::strcmp(ext, "3ds") == 0) {
        sceneloader_3ds loader;
        return loader.load_stream(scene, bytes.get(), static_cast<size_t>(size));
    }
    return true; // no loader for this extension: nothing is loaded
}
