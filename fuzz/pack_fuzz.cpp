// The pack archive on any file: open, list, and every member's data.
#include "fuzz_support.h"
#include "pack/vepak.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vepak archive;
    if (!archive.open(fuzz_scratch_file(data, size, ".pak")))
        return 0;
    archive.debug();
    for (vepak_file* member = archive.first; member != nullptr; member = member->next) {
        delete[] archive.getdata(member);
        if (archive.find(member->name) == nullptr)
            __builtin_trap(); // every listed member is found by its name
    }
    return 0;
}
