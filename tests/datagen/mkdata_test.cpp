// The generated data set as the show reads it: every file at its path, in the
// layout its start-up loader assumes, accepted by independent readers
// (libpng, ffprobe), and the same bytes on every run.
#include "generated_data.h"

#include "datagen/pictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int u16_at(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

struct png_info_read {
    bool ok = false;
    uint32_t width = 0, height = 0;
    // Minus one is no libpng colour type, whereas 0 would mean greyscale.
    int colour_type = -1, bit_depth = 0;
    std::vector<uint8_t> rgb; // decoded rows, 3 bytes per pixel
};

// Full decode through libpng's own reader, errors caught by its long jump.
png_info_read png_read_all(const std::string& path)
{
    png_info_read r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On an error libpng jumps back here with a nonzero value, so this must be in place before the
    // first read call. The branch then releases both structs and the file and reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        r.ok = false;
        return r;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    r.colour_type = png_get_color_type(png, info);
    r.bit_depth = png_get_bit_depth(png, info);
    // No conversions are requested, so the row size is that of the file's own format: 512 RGB
    // pixels of 8 bits take 1536 bytes.
    png_read_update_info(png, info);
    size_t rowbytes = png_get_rowbytes(png, info);
    r.rgb.resize(rowbytes * r.height);
    // The row pointers all lead into one buffer without gaps, so in an RGB file pixel (x, y)
    // starts at (y * width + x) * 3.
    std::vector<png_bytep> rows(r.height);
    for (uint32_t y = 0; y < r.height; ++y)
        rows[y] = r.rgb.data() + y * rowbytes;
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file damaged or cut off after its pixels fails as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    r.ok = true;
    return r;
}

// ffprobe's answer as key=value pairs (streams and format flattened).
std::map<std::string, std::string> probe(const std::string& path)
{
    // Error output is discarded; a file that ffprobe rejects shows up as missing keys, which then
    // compare as empty strings.
    std::string cmd = "ffprobe -v error -show_entries "
                      "format=duration,format_name:stream=codec_name,codec_type,width,height,"
                      "r_frame_rate,nb_frames,sample_rate,channels -of default=noprint_wrappers=1 '" +
                      path + "' 2>/dev/null";
    std::map<std::string, std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        size_t eq = s.find('=');
        // A file with several streams prints codec_name once for each, and the first value is the
        // one kept.
        if (eq != std::string::npos && !out.count(s.substr(0, eq)))
            out[s.substr(0, eq)] = s.substr(eq + 1);
    }
    pclose(p);
    return out;
}

// The shell returns a nonzero status when the program is not found, so this also covers a missing
// installation.
bool have_ffprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

const char* const pictures[] = {
    "part1/velmar.png",     "part1/presents.png", "part1/pelit.png",       "part1/greets.png",
    "part1/cred.png",       "part1/hum.png",      "part1/parental-1.png", "part1/cubev.png",
    "part1/violence.png",   "part1/corvetide2x.png", "part1/accident1.png",
};

} // namespace

TEST(datagen_mkdata, writes_every_file_the_show_reads)
{
    for (const std::string& rel : mkdata_file_list()) {
        std::error_code ec;
        // The error_code overload turns a missing file into a test failure instead of an
        // exception. On an error it returns the largest possible size, so the check for more than
        // 0 bytes would pass and ec has to be checked too.
        auto size = std::filesystem::file_size(generated_data::file(rel), ec);
        EXPECT_FALSE(ec) << rel;
        EXPECT_GT(size, 0u) << rel;
    }
    // The loop above cannot notice an entry dropped from the list; the fixed count does.
    EXPECT_EQ(mkdata_file_list().size(), 24u);
}

TEST(datagen_mkdata, pictures_are_512_by_288_pngs_that_libpng_decodes)
{
    for (const char* rel : pictures) {
        png_info_read r = png_read_all(generated_data::file(rel));
        ASSERT_TRUE(r.ok) << rel;
        EXPECT_EQ(r.width, 512u) << rel;
        EXPECT_EQ(r.height, 288u) << rel;
        EXPECT_EQ(r.colour_type, PNG_COLOR_TYPE_RGB) << rel; // three channels: top byte 0 after loading
        EXPECT_EQ(r.bit_depth, 8) << rel;
    }
}

TEST(datagen_mkdata, added_pictures_have_black_backgrounds)
{
    // Adding black changes nothing: the first row is black and so is most of the picture.
    for (const char* rel : {"part1/velmar.png", "part1/presents.png", "part1/pelit.png", "part1/cred.png",
                            "part1/cubev.png", "part1/violence.png", "part1/corvetide2x.png"}) {
        png_info_read r = png_read_all(generated_data::file(rel));
        ASSERT_TRUE(r.ok) << rel;
        for (int x = 0; x < 512; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(r.rgb[(size_t)x * 3 + c], 0) << rel << " at column " << x;
        int black = 0;
        // The three channels OR to zero only when each of them is zero.
        for (size_t i = 0; i < 512 * 288; ++i)
            black += (r.rgb[i * 3] | r.rgb[i * 3 + 1] | r.rgb[i * 3 + 2]) == 0;
        // The limit is 49152 of the picture's 147456 pixels.
        EXPECT_GT(black, 512 * 288 / 3) << rel;
    }
}

TEST(datagen_mkdata, hum_overlay_lets_the_video_through_its_opening_only)
{
    png_info_read r = png_read_all(generated_data::file("part1/hum.png"));
    ASSERT_TRUE(r.ok);
    // Packs a pixel as 0xRRGGBB, so exactly pure black compares equal to 0, the value counted as
    // keyed below.
    auto px = [&](int x, int y) {
        const uint8_t* p = &r.rgb[((size_t)y * 512 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    int keyed = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x)
            keyed += px(x, y) == 0;
    // More than 110592 of the 147456 pixels must be black.
    EXPECT_GT(keyed, 512 * 288 * 3 / 4); // most of the clip shows
    for (int x = 0; x < 512; ++x) {     // the frame itself is opaque all round
        EXPECT_NE(px(x, 2), 0) << x;
        // Row 285 mirrors row 2, as the last row is 287.
        EXPECT_NE(px(x, 285), 0) << x;
    }
    EXPECT_EQ(px(256, 100), 0);
}

TEST(datagen_mkdata, alpha_files_are_colour_mapped_tga_with_levels_at_786)
{
    for (const char* rel : {"part1/greets-1-256.tga", "part1/accident1-256.tga"}) {
        std::vector<uint8_t> b = slurp(generated_data::file(rel));
        // Stops on a short or unreadable file before any byte is indexed.
        ASSERT_EQ(b.size(), 786u + 512u * 288u) << rel;
        EXPECT_EQ(b[0], 0) << rel;               // no image ID
        EXPECT_EQ(b[1], 1) << rel;               // colour map present
        EXPECT_EQ(b[2], 1) << rel;               // uncompressed colour-mapped
        EXPECT_EQ(u16_at(b, 3), 0) << rel;       // first entry
        EXPECT_EQ(u16_at(b, 5), 256) << rel;     // 256 entries
        EXPECT_EQ(b[7], 24) << rel;              // of 24 bits
        EXPECT_EQ(u16_at(b, 12), 512) << rel;
        EXPECT_EQ(u16_at(b, 14), 288) << rel;
        EXPECT_EQ(b[16], 8) << rel;
        // Entry 200 starts at byte 618, after the 18-byte header and 200 entries of 3 bytes.
        EXPECT_EQ(b[18 + 3 * 200], 200) << rel; // grey map: index = level
        int opaque = 0, clear = 0;
        for (size_t i = 786; i < b.size(); ++i) {
            opaque += b[i] == 255;
            clear += b[i] == 0;
        }
        // Both extremes must occur in quantity, so a map that is uniformly grey, fully opaque or
        // fully clear fails.
        EXPECT_GT(opaque, 1000) << rel;
        EXPECT_GT(clear, 10000) << rel;
    }
}

TEST(datagen_mkdata, raw_tga_files_have_an_18_byte_header_and_32_bit_pixels)
{
    struct expect {
        const char* rel;
        int w, h;
        bool bottom_up;
    };
    for (const expect& e : {expect{"gfx/sprites/light.tga", 32, 32, true},
                            expect{"part1/tex/texture.tga", 256, 256, false},
                            expect{"part1/tex/intro1c.tga", 256, 256, false},
                            expect{"part1/tex/cubetex2.tga", 256, 256, false}}) {
        std::vector<uint8_t> b = slurp(generated_data::file(e.rel));
        // The sprite comes to 4114 bytes and each texture to 262162, which leaves no room for an
        // image ID, a colour map or a trailing footer.
        ASSERT_EQ(b.size(), 18u + (size_t)e.w * e.h * 4) << e.rel;
        EXPECT_EQ(b[0], 0) << e.rel;
        EXPECT_EQ(b[1], 0) << e.rel;
        EXPECT_EQ(b[2], 2) << e.rel;
        EXPECT_EQ(u16_at(b, 12), e.w) << e.rel;
        EXPECT_EQ(u16_at(b, 14), e.h) << e.rel;
        EXPECT_EQ(b[16], 32) << e.rel;
        // Only the origin bit is tested: clear means the bottom row is stored first. The alpha-bit
        // count in the same byte is left unchecked.
        EXPECT_EQ((b[17] & 0x20) == 0, e.bottom_up) << e.rel;
    }
}

TEST(datagen_mkdata, music_and_clip_are_accepted_by_ffprobe_with_their_parameters)
{
    // A machine without the tool skips the test instead of failing it.
    if (!have_ffprobe())
        GTEST_SKIP() << "ffprobe is not installed (scripts/install-deps installs it)";
    auto clip = probe(generated_data::file("clip2x.avi"));
    EXPECT_EQ(clip["codec_name"], "mjpeg");
    EXPECT_EQ(clip["width"], "256");
    EXPECT_EQ(clip["height"], "144");
    EXPECT_EQ(std::stoi(clip["width"]) % 4, 0);
    EXPECT_EQ(clip["r_frame_rate"], "25/1");
    EXPECT_EQ(clip["nb_frames"], "100");
    // 100 frames at 25 per second last 4 seconds.
    EXPECT_NEAR(std::stod(clip["duration"]), 4.0, 0.05);

    auto one = probe(generated_data::file("music/DuskPlume1.mp3"));
    EXPECT_EQ(one["codec_name"], "mp3");
    EXPECT_EQ(one["sample_rate"], "44100");
    EXPECT_EQ(one["channels"], "2");
    // MP3 stores whole frames of 1152 samples, about 26 ms at this rate, so the length cannot be
    // expected to be exactly 148 s.
    EXPECT_NEAR(std::stod(one["duration"]), 148.0, 0.5);

    auto two = probe(generated_data::file("music/tornel_amoeba2_test2.ogg"));
    EXPECT_EQ(two["codec_name"], "vorbis");
    EXPECT_EQ(two["format_name"], "ogg");
    EXPECT_EQ(two["sample_rate"], "44100");
    EXPECT_EQ(two["channels"], "2");
    EXPECT_NEAR(std::stod(two["duration"]), 130.0, 0.5);
}

// Decodes an image file with ffmpeg into RGBA bytes, rows top first as the
// decoder understands the file's own orientation.
std::vector<uint8_t> ffmpeg_rgba(const std::string& path)
{
    // Raw output has no header: the stream is width * height * 4 bytes and nothing else, so
    // callers can check the picture size by the byte count alone.
    std::string cmd = "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgba - 2>/dev/null";
    std::vector<uint8_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    uint8_t buf[65536];
    size_t n;
    // A pipe may deliver the picture in pieces, so reading goes on until nothing more comes.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

TEST(datagen_mkdata, tga_files_decode_in_ffmpeg_the_way_the_show_sees_them)
{
    if (!have_ffprobe())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps installs it)";
    // Another reader honours the origin bit: the sprite, stored bottom row
    // first, comes out as painted, which is what the show has after its flip;
    // the textures are stored top row first and come out as painted too.
    struct expect {
        const char* rel;
        painted (*paint)();
    };
    for (const expect& e : {expect{"gfx/sprites/light.tga", paint_light_sprite},
                            expect{"part1/tex/texture.tga", paint_tunnel_texture},
                            expect{"part1/tex/intro1c.tga", paint_morph_texture},
                            expect{"part1/tex/cubetex2.tga", paint_rock_texture}}) {
        // The picture is painted afresh and compared exactly, so the paint functions must give the
        // same pixels on each call.
        painted p = e.paint();
        std::vector<uint8_t> rgba = ffmpeg_rgba(generated_data::file(e.rel));
        ASSERT_EQ(rgba.size(), p.pixels.size() * 4) << e.rel;
        for (size_t i = 0; i < p.pixels.size(); ++i) {
            // A pixel is 0xRRGGBB in its low 24 bits: 0x112233 must decode to the bytes 17, 34,
            // 51. Alpha is not compared.
            uint32_t v = p.pixels[i];
            ASSERT_EQ(rgba[i * 4 + 0], (v >> 16) & 255) << e.rel << " pixel " << i;
            ASSERT_EQ(rgba[i * 4 + 1], (v >> 8) & 255) << e.rel << " pixel " << i;
            ASSERT_EQ(rgba[i * 4 + 2], v & 255) << e.rel << " pixel " << i;
        }
    }
    // The alpha files decode as their grey map: level i of the file is pixel i.
    for (const char* rel : {"part1/greets-1-256.tga", "part1/accident1-256.tga"}) {
        std::vector<uint8_t> b = slurp(generated_data::file(rel));
        std::vector<uint8_t> rgba = ffmpeg_rgba(generated_data::file(rel));
        ASSERT_EQ(rgba.size(), (size_t)512 * 288 * 4) << rel;
        // Red alone is enough, as the map is grey. Since the decoder puts the top row first, equal
        // indices also show that the file stores its top row first.
        for (size_t i = 0; i < 512 * 288; ++i)
            ASSERT_EQ(rgba[i * 4], b[786 + i]) << rel << " pixel " << i;
    }
}

TEST(datagen_mkdata, an_unwritable_folder_fails_with_one_line)
{
    testing::internal::CaptureStderr();
    mkdata_report report;
    // The proc file system accepts no new folders, even from root, so this fails whichever user
    // runs the tests.
    EXPECT_FALSE(mkdata_write("/proc/velmar-no-such-place", "", &report));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/proc/velmar-no-such-place"), std::string::npos);
    // Exactly one line: the writer has to give up at the first failure and not complain once per
    // file.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(datagen_mkdata, a_second_run_writes_the_same_bytes)
{
    std::string again = std::string(VELMAR_BIN_DIR) + "/../datagen-test-again";
    // Clears what an interrupted earlier run may have left, so that stale files cannot stand in
    // for newly written ones.
    std::filesystem::remove_all(again);
    mkdata_report report;
    ASSERT_TRUE(mkdata_write(again, "", &report));
    EXPECT_EQ(report.files, (int)mkdata_file_list().size());
    // The encoded music and clip are compared too, so nothing that varies between runs, such as a
    // time stamp or a random stream number, may get into them. The first set may come from the
    // project's data folder, in which case the demotool and this test must agree byte for byte.
    for (const std::string& rel : mkdata_file_list())
        EXPECT_TRUE(slurp(generated_data::file(rel)) == slurp(again + "/" + rel)) << rel;
    std::filesystem::remove_all(again);
}

TEST(datagen_mkdata, contact_sheet_shows_every_picture_and_texture)
{
    std::string sheet = std::string(VELMAR_BIN_DIR) + "/../datagen-sheet.png";
    ASSERT_TRUE(mkdata_write_sheet(sheet));
    png_info_read r = png_read_all(sheet);
    ASSERT_TRUE(r.ok);
    // 18 thumbnails, four to a row: five rows of 164 + 8 pixels.
    EXPECT_EQ(r.width, 4u * 264u + 8u);
    // Each cell includes an 8-pixel gap and one more gap closes the edge, giving 1064 by 868; the
    // fifth row holds only two thumbnails.
    EXPECT_EQ(r.height, 5u * 172u + 8u);
}
