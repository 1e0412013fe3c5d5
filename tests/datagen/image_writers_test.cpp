// TGA layouts byte by byte, and PNG through libpng's reader.
#include "datagen/image_writers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

TEST(datagen_image_writers, raw32_tga_is_a_header_and_bgra_pixels_in_the_given_order)
{
    const uint32_t px[6] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u, 0x01020304u, 0x0A0B0C0Du};
    for (bool bottom_up : {false, true}) {
        std::vector<uint8_t> b = tga_raw32_bytes(px, 3, 2, bottom_up);
        ASSERT_EQ(b.size(), 18u + 6 * 4);
        EXPECT_EQ(b[2], 2);
        EXPECT_EQ(b[12] | (b[13] << 8), 3);
        EXPECT_EQ(b[14] | (b[15] << 8), 2);
        EXPECT_EQ(b[16], 32);
        // 0x08 is the count of alpha bits and 0x20 the top-origin flag. Only this byte depends on
        // bottom_up; the pixels stay in the order given.
        EXPECT_EQ(b[17], bottom_up ? 0x08 : 0x28);
        // Pixel i at byte 18 + 4 i as B, G, R, A: the gtex word read little-endian.
        for (int i = 0; i < 6; ++i) {
            // The top byte is widened before its shift, since 0xDD << 24 does not fit a signed
            // int.
            uint32_t w = b[18 + i * 4] | (b[19 + i * 4] << 8) | (b[20 + i * 4] << 16) | ((uint32_t)b[21 + i * 4] << 24);
            EXPECT_EQ(w, px[i]);
        }
    }
}

TEST(datagen_image_writers, alpha8_tga_puts_level_i_at_786_plus_i)
{
    std::vector<uint8_t> levels(512 * 288);
    // Because 7 is odd, any 256 consecutive levels all differ, so data shifted by a byte would be
    // noticed.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = (uint8_t)(i * 7);
    std::vector<uint8_t> b = tga_alpha8_bytes(levels.data(), 512, 288);
    // 18 header bytes plus a map of 256 entries of 3 bytes make 786.
    ASSERT_EQ(b.size(), 786u + levels.size());
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[5] | (b[6] << 8), 256);
    EXPECT_EQ(b[7], 24);
    for (int e = 0; e < 256; ++e)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(b[18 + e * 3 + c], e);
    for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ(b[786 + i], levels[i]);
}

TEST(datagen_image_writers, png_round_trips_through_libpng_with_and_without_alpha)
{
    // The last pixel has zero alpha but a colour, which must survive: the writer may not
    // premultiply or clear it.
    const uint32_t px[4] = {0x80FF0000u, 0x4000FF00u, 0xFF0000FFu, 0x00123456u};
    for (bool alpha : {false, true}) {
        std::string path = (std::filesystem::temp_directory_path() /
                            (alpha ? "velmar_writer_rgba.png" : "velmar_writer_rgb.png"))
                               .string();
        ASSERT_TRUE(png_write(path, px, 2, 2, alpha));
        png_image img{};
        // libpng's simplified reader refuses an image whose version is not set beforehand.
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
        EXPECT_EQ(img.width, 2u);
        EXPECT_EQ(img.height, 2u);
        EXPECT_EQ((img.format & PNG_FORMAT_FLAG_ALPHA) != 0, alpha);
        // The stored format is checked first because this overwrites it with the wanted one. B, G,
        // R, A bytes read as little-endian words match the layout of px; a file without alpha
        // comes back with alpha 255.
        img.format = PNG_FORMAT_BGRA;
        std::vector<uint32_t> back(4);
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back[i], alpha ? px[i] : (px[i] | 0xFF000000u)) << i;
        std::remove(path.c_str());
    }
}

TEST(datagen_image_writers, unwritable_path_fails_with_a_message)
{
    const uint32_t px[1] = {0};
    // Both writers report on stderr, so one capture spans the two calls and must then name each
    // path.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(png_write("/nonexistent-dir/x.png", px, 1, 1, false));
    EXPECT_FALSE(file_write("/nonexistent-dir/x.tga", std::vector<uint8_t>{1, 2}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_NE(err.find("/nonexistent-dir/x.tga"), std::string::npos);
}
