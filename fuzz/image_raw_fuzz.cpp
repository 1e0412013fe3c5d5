// The raw 32-bit pixel reader on any file, into a prepared image of a size the
// input picks.
#include "fuzz_support.h"
#include "loaders/raw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_read_fixed_layout(gtex_try_load_raw32, data, size);
    return 0;
}
