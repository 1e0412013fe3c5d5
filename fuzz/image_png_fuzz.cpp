// The PNG decoder of the image-loader registry on any bytes.
#include "fuzz_support.h"
#include "loaders/png.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_decode_image(gtex_load_png_stream, data, size);
    return 0;
}
