// The 3DS loader on a memory image, and the debug dump of what it read.
#include "loaders/sceneloader_3ds.h"
#include "scene/vescene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vescene scene;
    sceneloader_3ds loader;
    if (loader.load_stream(&scene, data, size))
        scene.debug();
    return 0;
}
