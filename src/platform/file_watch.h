// Files changing under a folder (inotify): the folder and every folder below it
// are watched, and a poll that never waits gives the files written or moved in
// since the last poll, each once, as paths under the folder as given
// ("data/part1/velmar.png" for the folder "data").
#pragma once
#include <string>
#include <vector>

struct file_watch {
    int fd = -1;
    std::vector<std::pair<int, std::string>> folders; // watch descriptor, folder path
};

// False with the reason when the folder cannot be watched.
bool file_watch_open(file_watch& w, const std::string& folder, std::string& why);
// The files changed since the last poll (none when nothing did, or when closed).
std::vector<std::string> file_watch_poll(file_watch& w);
void file_watch_close(file_watch& w);
