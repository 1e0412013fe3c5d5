/*
 * Finds the folder of the data set and redirects "data/..." names into it. The search only reports
 * a folder; the caller hands it to data_dir_set, and data_path reads that shared choice on each
 * call, so the choice must be made before files are opened.
 */
#include "frame/data_dir.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string chosen = "data";

constexpr const char* DATA_PREFIX = "data/";

bool is_folder(const std::string& path)
{
    // With an error_code, a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace

// An empty name falls back to "data", so chosen is never empty and path.back() in data_path is
// valid.
void data_dir_set(const std::string& dir) { chosen = dir.empty() ? "data" : dir; }

const std::string& data_dir() { return chosen; }

std::string data_path(const char* name)
{
    if (name == nullptr)
        return std::string();
    const size_t prefix = std::strlen(DATA_PREFIX);
    if (chosen == "data" || std::strncmp(name, DATA_PREFIX, prefix) != 0)
        return name;
    std::string path = chosen;
    if (path.back() != '/')
        path += '/';
    // With "/tmp/set" chosen, "data/a.bin" becomes "/tmp/set/a.bin".
    return path + (name + prefix);
}

bool data_dir_find(const std::string& given, const std::string& program_dir, std::string& found,
                   std::vector<std::string>& looked)
{
    looked.clear();
    std::vector<std::string> places;
    if (!given.empty()) {
        // A given folder is the only candidate: if it is missing, the search fails without trying
        // the others.
        places.push_back(given);
    } else {
        places.push_back("data");
        if (!program_dir.empty()) {
            // build/bin/demo in the project, bin/demo beside a data/ folder, then
            // an installed bin/demo with its data set under share/.
            for (const char* up : {"../../data", "../data", "../share/velmar/data"}) {
                // Normalising works on the text alone: "/p/build/bin" with "../../data" gives
                // "/p/data". A relative "bin" with "../data" gives plain "data", already listed
                // and so skipped.
                const std::string place = (fs::path(program_dir) / up).lexically_normal().string();
                if (place != "data")
                    places.push_back(place);
            }
        }
    }
    for (const std::string& place : places) {
        looked.push_back(place);
        if (is_folder(place)) {
            found = place;
            return true;
        }
    }
    return false;
}

std::string data_dir_program_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // On failure the empty result makes data_dir_find skip the places beside the program.
    return ec ? std::string() : exe.parent_path().string();
}

std::string data_dir_missing_line(const std::string& given, const std::vector<std::string>& looked)
{
    if (!given.empty())
        return given + ": no such data folder (make one with 'demotool mkdata " + given + "')";
    std::string where;
    // Three places read as "./data, /p/data or /q/data".
    for (size_t i = 0; i < looked.size(); ++i)
        where += (i == 0 ? "" : i + 1 == looked.size() ? " or " : ", ") + (looked[i] == "data" ? "./data" : looked[i]);
    return "no data folder: looked in " + where + " (make it with 'make data' in the project, or give --data DIR)";
}
