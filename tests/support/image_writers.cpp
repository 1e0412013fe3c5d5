/*
 * Builds image files for loader tests. The TGA helpers append bytes to a vector and touch no disk;
 * the PNG and JPG writers open a path, hand the rows to libpng or libjpeg and return false if the
 * file cannot be opened or closed. The bytes of a finished JPG can be patched in memory to state
 * another frame size. The folder for such files is named after the running test.
 */
#include "support/image_writers.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>

bytes tga_header(const tga_header_fields& h)
{
    // TGA stores 16-bit fields low byte first: a width of 320 (0x0140) goes out as 40 01.
    auto u16 = [](bytes& b, int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    bytes b;
    b.push_back(static_cast<uint8_t>(h.id_length));
    b.push_back(static_cast<uint8_t>(h.map_type));
    b.push_back(static_cast<uint8_t>(h.type));
    u16(b, h.map_first);
    u16(b, h.map_length);
    b.push_back(static_cast<uint8_t>(h.map_bits));
    u16(b, 0);
    u16(b, 0);
    u16(b, h.width);
    u16(b, h.height);
    b.push_back(static_cast<uint8_t>(h.depth));
    b.push_back(static_cast<uint8_t>(h.descriptor));
    return b;
}

void tga_put_pixel(bytes& out, uint32_t p, int depth)
{
    const uint8_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF, a = p >> 24;
    if (depth == 16) {
        // Red lands in bits 10-14, green in 5-9 and blue in 0-4; bit 15 stays clear. 0x00FF8000
        // gives 31, 16 and 0, so v is 0x7E00 and the file gets 00 7E.
        const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
        return;
    }
    out.push_back(b);
    out.push_back(g);
    out.push_back(r);
    if (depth == 32)
        out.push_back(a);
}

bool write_png(const std::string& path, const png_fixture& f)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so the
    // block also cleans up after a failed call further down. The null test comes first because
    // png_jmpbuf needs a valid png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), f.bit_depth,
                 f.colour_type, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete triple at the end is dropped: 7 bytes give two colours.
    for (size_t i = 0; i + 2 < f.palette.size(); i += 3)
        palette.push_back(png_color{f.palette[i], f.palette[i + 1], f.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!f.trns.empty())
        png_set_tRNS(png, info, f.trns.data(), static_cast<int>(f.trns.size()), nullptr);
    if (f.trns_key) {
        png_color_16 key{};
        key.red = f.key_r;
        key.green = f.key_g;
        key.blue = f.key_b;
        key.gray = f.key_grey;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // libpng reads one pointer per image row from this array and makes the Adam7 passes itself, so
    // f.rows holds full rows even for an interlaced file.
    std::vector<png_bytep> rows;
    for (const bytes& r : f.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

bool write_jpg(const std::string& path, const uint32_t* pixels, int width, int height, int quality, bool grey)
{
    jpg_options options;
    options.quality = quality;
    options.grey = grey;
    return write_jpg(path, pixels, width, height, options);
}

bool write_jpg(const std::string& path, const uint32_t* pixels, int width, int height,
               const jpg_options& options)
{
    const bool grey = options.grey;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space and fill in comp_info, so the colour space is set
    // before this call and the sampling and scan script are changed after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, options.quality, TRUE);
    // By default luma has factors 2x2 against 1x1 for chroma; lowering luma to 1x1 gives all three
    // components the same resolution.
    if (options.full_chroma)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (options.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    bytes line(static_cast<size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        const uint32_t* p = pixels + static_cast<size_t>(c.next_scanline) * width;
        for (int x = 0; x < width; ++x) {
            if (grey) {
                line[x] = static_cast<uint8_t>(p[x] >> 8);
            } else {
                line[x * 3 + 0] = static_cast<uint8_t>(p[x] >> 16);
                line[x * 3 + 1] = static_cast<uint8_t>(p[x] >> 8);
                line[x * 3 + 2] = static_cast<uint8_t>(p[x]);
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(fp) == 0;
}

bytes jpg_with_frame_size(bytes b, int width, int height)
{
    // The search starts behind the two-byte SOI marker. Counted from the FF of the frame marker,
    // bytes 5-6 hold the height and 7-8 the width, high byte first: a width of 40000 becomes 9C
    // 40. Without a match the bytes come back unchanged.
    for (size_t i = 2; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<uint8_t>(height >> 8), b[i + 6] = static_cast<uint8_t>(height);
            b[i + 7] = static_cast<uint8_t>(width >> 8), b[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return b;
}

std::string fixture_dir()
{
    namespace fs = std::filesystem;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "no_test";
    for (char& c : name)
        if (c == '/')
            c = '_';
    // Under the process's scratch directory: the suites never write into the
    // working directory, which may be the source tree.
    fs::path dir = fs::path(scratch_path("fixtures")) / name;
    // This also deletes what an earlier call in the same test led to, so a test should call once
    // and keep the path.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}
