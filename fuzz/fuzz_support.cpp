/*
 * Turns fuzz input bytes into what the readers take: a file on disk or a memory stream. One table
 * keeps a path per suffix, and its destructor deletes the files at exit. Failing to open or write
 * these aborts, so it can't pass for rejected input.
 */
#include "fuzz_support.h"

#include "image/gtex.h"
#include "loaders/image_registry.h"
#include "loaders/image_result.h"

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

struct scratch_files {
    std::map<std::string, std::string> paths; // suffix -> path
    ~scratch_files()
    {
        for (const auto& entry : paths)
            std::remove(entry.second.c_str());
    }
};

scratch_files scratch;

const std::string& scratch_path(const char* suffix)
{
    auto found = scratch.paths.find(suffix);
    if (found != scratch.paths.end())
        return found->second;
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps parallel runs apart: with TMPDIR unset or empty, process 42 and ".avi"
    // give /tmp/velmar-fuzz-42.avi.
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/velmar-fuzz-" +
                       std::to_string(getpid()) + suffix;
    return scratch.paths.emplace(suffix, path).first->second;
}

} // namespace

const char* fuzz_scratch_file(const uint8_t* data, size_t size, const char* suffix)
{
    const std::string& path = scratch_path(suffix);
    // Mode "wb" truncates, so a shorter input keeps no tail of the previous one.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    // The pointer stays valid because map entries don't move when others are added.
    return path.c_str();
}

void fuzz_decode_image(uint32_t* (*decode)(FILE* stream), const uint8_t* data, size_t size)
{
    image_set_debug_output(nullptr);
    if (size == 0)
        return; // fmemopen wants at least one byte
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr)
        std::abort();
    std::free(decode(stream)); // the decoder closes the stream
}

void fuzz_read_fixed_layout(bool (*read)(gtex img, const char* path), const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // Bytes 200 and 63 give 9 x 64.
    gtex img = gtex_create(1 + data[0] % 64, 1 + data[1] % 64, 0x12345678);
    read(img, fuzz_scratch_file(data + 2, size - 2, ".raw"));
    gtex_release(img);
}
