/*
 * Reads and writes whole files through C stdio and hands out paths in a per-process scratch
 * directory. A file that cannot be opened reads as empty, just as an empty file does.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file
    // results.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes and can fail itself, so it runs even after a short write.
    return std::fclose(f) == 0 && ok;
}

std::string read_text(const std::string& path)
{
    const std::vector<uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

struct scratch_dir {
    std::string path;
    scratch_dir() : path(::testing::TempDir() + "velmar_scratch_" + std::to_string(getpid()) + "/")
    {
        std::filesystem::create_directories(path);
    }
    ~scratch_dir()
    {
        // The error_code overload reports failures without throwing, as a destructor must not
        // throw.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

std::string scratch_path(const std::string& name)
{
    // Built once, on the first call, and destroyed at normal process exit.
    static const scratch_dir dir;
    return dir.path + name;
}
