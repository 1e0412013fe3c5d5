/*
 * Compares two pixel blocks exactly, alpha included, and turns a mismatch into a GoogleTest
 * failure that gives the count, the first differing pixel and both values. Only on a mismatch are
 * the two pictures saved as PNG, through the same writer that tests can call directly. The PNGs
 * drop the top byte, so a difference in alpha alone shows in the message but not in the pictures.
 */
#include "support/image_compare.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

bool write_png_rgb(const std::string& path, const uint32_t* pixels, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // 0xAARRGGBB is unpacked by shifts, whatever the machine's byte order: 0xFF112233 gives 11
        // 22 33.
        rgb[i * 3 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    // A row stride of 0 tells libpng that the rows are tightly packed.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

::testing::AssertionResult images_equal(const uint32_t* actual, const uint32_t* expected,
                                        int width, int height, const std::string& name)
{
    // Callers may point into a file's bytes at any offset: copy both blocks
    // into aligned pixels before looking at them.
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<uint32_t> a(n), e(n);
    if (n > 0) {
        std::memcpy(a.data(), actual, n * sizeof(uint32_t));
        std::memcpy(e.data(), expected, n * sizeof(uint32_t));
    }
    // `bad` equal to n means no difference found yet, since valid indices stop at n - 1.
    size_t bad = n, differing = 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != e[i]) {
            if (bad == n)
                bad = i;
            ++differing;
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    std::filesystem::create_directories("failures");
    write_png_rgb("failures/" + name + "-actual.png", a.data(), width, height);
    write_png_rgb("failures/" + name + "-expected.png", e.data(), width, height);
    char where[160];
    // The index is turned back into x and y: with width 4, index 6 is (2, 1).
    std::snprintf(where, sizeof where, "%zu pixels differ; first at (%zu, %zu): 0x%08X, expected 0x%08X",
                  differing, bad % width, bad / width, a[bad], e[bad]);
    return ::testing::AssertionFailure() << name << ": " << where << " (see failures/" << name << "-*.png)";
}
