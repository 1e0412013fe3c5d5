// The whole demo data set: every file the show reads under data/, generated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct mkdata_report {
    int files = 0;
    uint64_t bytes = 0;
    double seconds = 0;
};

// Relative paths of every file mkdata_write makes, in a fixed order.
const std::vector<std::string>& mkdata_file_list();

// Writes the data set under dir (created as needed), the music and the clip
// on worker threads beside the pictures. With a non-empty sheet_path also
// writes a contact sheet PNG of every picture and texture. Returns false
// when any file failed (each failure printed as one line naming the file).
bool mkdata_write(const std::string& dir, const std::string& sheet_path, mkdata_report* report);

// Only the contact sheet (pictures, alpha levels as grey, textures, the sprite
// and the clip's first frame), without writing the data set.
bool mkdata_write_sheet(const std::string& path);
