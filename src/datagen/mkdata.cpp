// The mkdata driver: which painter or builder makes which file, and in which
// layout; the slow items (two pieces of music, the clip) run on their own
// threads. Nothing here depends on the time, the order threads finish in or
// the C library's rand(), so every run writes the same bytes.
#include "datagen/mkdata.h"
#include "datagen/asc_writer.h"
#include "datagen/classic_meshes.h"
#include "datagen/clip.h"
#include "datagen/contact_sheet.h"
#include "datagen/image_writers.h"
#include "datagen/music.h"
#include "datagen/pictures.h"
#include "datagen/scene_builder.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <thread>

namespace {

struct picture_file {
    const char* path;
    painted (*paint)();
};

// PNG pictures, 512 x 288, colour type RGB (the loader then gives top byte 0).
const picture_file png_files[] = {
    {"part1/velmar.png", paint_logo},         {"part1/presents.png", paint_presents},
    {"part1/pelit.png", paint_title},         {"part1/greets.png", paint_greets},
    {"part1/cred.png", paint_credits},        {"part1/hum.png", paint_hum},
    {"part1/parental-1.png", paint_parental}, {"part1/cubev.png", paint_cubev},
    {"part1/violence.png", paint_violence},   {"part1/corvetide2x.png", paint_corvetide},
    {"part1/accident1.png", paint_accident},
};

// Alpha levels (top bytes of the painted image) as 8-bit colour-mapped TGA.
const picture_file alpha_files[] = {
    {"part1/greets-1-256.tga", paint_greets_alpha},
    {"part1/accident1-256.tga", paint_accident_alpha},
};

// 32-bit raw TGA read straight into the image. The sprite is stored bottom
// row first (the standard TGA origin), because the show flips it after
// loading; the textures are used as read, so they are stored top row first.
struct raw_file {
    const char* path;
    painted (*paint)();
    bool bottom_up;
};
const raw_file raw_files[] = {
    {"gfx/sprites/light.tga", paint_light_sprite, true},
    {"part1/tex/texture.tga", paint_tunnel_texture, false},
    {"part1/tex/intro1c.tga", paint_morph_texture, false},
    {"part1/tex/cubetex2.tga", paint_rock_texture, false},
};

struct asc_file {
    const char* path;
    mesh (*build)();
    const char* name;
};
const asc_file asc_files[] = {
    {"asc/meteor/inside.asc", classic_inside_mesh, "Inside"},
    {"asc/meteor/meteor2.asc", classic_meteor_mesh, "Meteor"},
    {"asc/cube.asc", classic_cube_mesh, "Cube"},
};

const char* const scene_path = "3d/xtorins4.3ds";
const char* const clip_path = "clip2x.avi";
const char* const music_one_path = "music/DuskPlume1.mp3";
const char* const music_two_path = "music/tornel_amoeba2_test2.ogg";

std::vector<uint8_t> rows_reversed(const painted& p)
{
    std::vector<uint32_t> flipped(p.pixels.size());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            flipped[(size_t)(p.height - 1 - y) * p.width + x] = p.pixels[(size_t)y * p.width + x];
    return tga_raw32_bytes(flipped.data(), p.width, p.height, true);
}

std::vector<uint8_t> top_bytes(const painted& p)
{
    std::vector<uint8_t> levels(p.pixels.size());
    for (size_t i = 0; i < p.pixels.size(); ++i)
        levels[i] = (uint8_t)(p.pixels[i] >> 24);
    return levels;
}

} // namespace

const std::vector<std::string>& mkdata_file_list()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l;
        for (const picture_file& f : png_files)
            l.push_back(f.path);
        for (const picture_file& f : alpha_files)
            l.push_back(f.path);
        for (const raw_file& f : raw_files)
            l.push_back(f.path);
        for (const asc_file& f : asc_files)
            l.push_back(f.path);
        l.push_back(scene_path);
        l.push_back(clip_path);
        l.push_back(music_one_path);
        l.push_back(music_two_path);
        return l;
    }();
    return list;
}

bool mkdata_write_sheet(const std::string& path)
{
    std::vector<sheet_item> sheet;
    for (const picture_file& f : png_files)
        sheet.push_back({f.path, f.paint(), false});
    for (const picture_file& f : alpha_files)
        sheet.push_back({f.path, f.paint(), true});
    for (const raw_file& f : raw_files)
        sheet.push_back({f.path, f.paint(), false});
    sheet.push_back({"clip2x.avi (frame 0)", clip_paint_frame(0), false});
    return contact_sheet_write(path, sheet);
}

bool mkdata_write(const std::string& dir, const std::string& sheet_path, mkdata_report* report)
{
    namespace fs = std::filesystem;
    auto started = std::chrono::steady_clock::now();
    auto at = [&](const std::string& rel) { return (fs::path(dir) / rel).string(); };
    for (const std::string& rel : mkdata_file_list()) {
        std::error_code ec;
        fs::create_directories(fs::path(at(rel)).parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "%s: cannot create the folder: %s\n", at(rel).c_str(), ec.message().c_str());
            return false;
        }
    }

    // The slow items first, each on a thread of its own.
    bool music_one_ok = false, music_two_ok = false, clip_ok = false;
    std::thread music_one([&] { music_one_ok = audio_encode(at(music_one_path), music_part_one(), 192000); });
    std::thread music_two([&] { music_two_ok = audio_encode(at(music_two_path), music_part_two(), 160000); });
    std::thread clip([&] { clip_ok = clip_write_avi(at(clip_path)); });

    bool ok = true;
    for (const picture_file& f : png_files) {
        painted p = f.paint();
        ok = png_write(at(f.path), p.pixels.data(), p.width, p.height, false) && ok;
    }
    for (const picture_file& f : alpha_files) {
        painted p = f.paint();
        std::vector<uint8_t> levels = top_bytes(p);
        ok = file_write(at(f.path), tga_alpha8_bytes(levels.data(), p.width, p.height)) && ok;
    }
    for (const raw_file& f : raw_files) {
        painted p = f.paint();
        std::vector<uint8_t> bytes = f.bottom_up ? rows_reversed(p)
                                                 : tga_raw32_bytes(p.pixels.data(), p.width, p.height, false);
        ok = file_write(at(f.path), bytes) && ok;
    }
    for (const asc_file& f : asc_files)
        ok = file_write(at(f.path), asc_text(f.build(), f.name)) && ok;
    ok = file_write(at(scene_path), scene_3ds_bytes()) && ok;
    if (!sheet_path.empty())
        ok = mkdata_write_sheet(sheet_path) && ok;

    music_one.join();
    music_two.join();
    clip.join();
    ok = ok && music_one_ok && music_two_ok && clip_ok;

    if (report) {
        report->files = 0;
        report->bytes = 0;
        for (const std::string& rel : mkdata_file_list()) {
            std::error_code ec;
            uintmax_t size = fs::file_size(at(rel), ec);
            if (!ec) {
                report->files += 1;
                report->bytes += size;
            }
        }
        report->seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    return ok;
}
