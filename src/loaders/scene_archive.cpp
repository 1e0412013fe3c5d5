// Scene loading from a pack-archive member: the loader is chosen by the member
// name's extension as for a file, and the member's bytes go to the loader's
// memory-image entry together with their count, so the loader never reads past them.
#include <memory>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"
#include "pack/vepak.h"

bool sceneload_archive(vepak* archive, vescene* scene, const char* name)
{
    if (!sceneload_choose(name, "sceneload_archive"))
        return false;
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(archive != nullptr ? archive->getdata(name, &size) : nullptr);
    if (!bytes) {
        log_message("Unable to load file!", LOG_ERROR, true);
        return false;
    }
    sceneloader_3ds loader;
    return loader.load_stream(scene, bytes.get(), static_cast<size_t>(size));
}
