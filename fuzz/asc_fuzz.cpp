// The ASC mesh loader on any file. The first byte picks the caller's flags
// (bit 0: has_uv, bit 1: has_camera); the rest is the file.
#include "classic/asc_loader.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const auto object = std::make_unique<object3d>();
    object->has_uv = data[0] & 1;
    object->has_camera = (data[0] >> 1) & 1;
    object_load_asc(fuzz_scratch_file(data + 1, size - 1, ".asc"), *object);
    return 0;
}
