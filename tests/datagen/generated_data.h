// Shared by the data-set suites: one generated data set per build, made at
// most once however many test processes ask for it (CTest runs every test
// case as a process of its own, several at a time).
//
// The project's own data/ is used when it is current (made by the demotool
// of this build: newer than the demotool, which is newer than the library);
// otherwise the set is generated in-process into the build folder, under a
// file lock, and a stamp newer than this test binary marks it complete.
#pragma once
#include "datagen/mkdata.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace generated_data {

inline bool mtime_of(const std::string& path, struct timespec& t)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    t = st.st_mtim;
    return true;
}

inline bool not_older(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

inline bool complete(const std::string& dir)
{
    for (const std::string& rel : mkdata_file_list())
        if (access((dir + "/" + rel).c_str(), R_OK) != 0)
            return false;
    return true;
}

// The folder of a complete, current data set.
inline const std::string& dir()
{
    static const std::string path = [] {
        std::string project = std::string(VELMAR_SOURCE_DIR) + "/data";
        std::string tool = std::string(VELMAR_BIN_DIR) + "/demotool";
        std::string lib = std::string(VELMAR_BIN_DIR) + "/../libvelmar.a";
        struct timespec td, tt, tl;
        if (mtime_of(project, td) && mtime_of(tool, tt) && mtime_of(lib, tl) && not_older(td, tt) &&
            not_older(tt, tl) && complete(project))
            return project;

        std::string own = std::string(VELMAR_BIN_DIR) + "/../datagen-test";
        std::string lock_path = own + ".lock";
        int fd = open(lock_path.c_str(), O_CREAT | O_RDWR, 0644);
        if (fd >= 0)
            flock(fd, LOCK_EX);
        std::string stamp = own + "/.complete";
        struct timespec ts, te;
        bool fresh = mtime_of(stamp, ts) && mtime_of("/proc/self/exe", te) && not_older(ts, te) &&
                     complete(own);
        if (!fresh) {
            std::error_code ec;
            std::filesystem::remove_all(own, ec);
            mkdata_report report;
            if (mkdata_write(own, "", &report)) {
                FILE* f = std::fopen(stamp.c_str(), "w");
                if (f)
                    std::fclose(f);
            }
        }
        if (fd >= 0) {
            flock(fd, LOCK_UN);
            close(fd);
        }
        return own;
    }();
    return path;
}

inline std::string file(const std::string& rel) { return dir() + "/" + rel; }

} // namespace generated_data
