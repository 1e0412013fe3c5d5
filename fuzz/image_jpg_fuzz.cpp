// The JPG decoder of the image-loader registry on any bytes.
#include "fuzz_support.h"
#include "loaders/jpg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_decode_image(gtex_load_jpg, data, size);
    return 0;
}
