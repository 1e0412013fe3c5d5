/*
 * Collects changed files from an inotify descriptor without waiting. Opening adds one watch for
 * the root and one for each folder found below it, since inotify does not look into subfolders by
 * itself. The pairs in w.folders turn an event's watch number back into a path, and polling adds
 * to them as folders appear. Closing empties both, so a closed watch polls as unchanged.
 */
#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// A file counts as changed once it is written and closed, or moved in (as
// editors and exporters save by renaming a new file over the old one).
constexpr uint32_t FILE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO;

bool add_folder(file_watch& w, const std::string& folder)
{
    // IN_CREATE is asked for so that new subfolders are noticed; IN_ONLYDIR refuses a path that is
    // not a folder.
    const int wd = inotify_add_watch(w.fd, folder.c_str(), FILE_EVENTS | IN_CREATE | IN_ONLYDIR);
    if (wd < 0)
        return false;
    w.folders.emplace_back(wd, folder);
    return true;
}

} // namespace

bool file_watch_open(file_watch& w, const std::string& folder, std::string& why)
{
    // Reopening first releases the old descriptor and its folder list.
    file_watch_close(w);
    w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.fd < 0) {
        why = folder + ": cannot watch: " + std::strerror(errno);
        return false;
    }
    if (!add_folder(w, folder)) {
        why = folder + ": cannot watch: " + std::strerror(errno);
        file_watch_close(w);
        return false;
    }
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec))
            add_folder(w, it->path().string());
    return true;
}

std::vector<std::string> file_watch_poll(file_watch& w)
{
    std::vector<std::string> changed;
    if (w.fd < 0)
        return changed;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop.
        const ssize_t n = read(w.fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Records vary in length: a 16-byte header with a 16-byte name field moves `at` from 0 to
        // 32. It moves before any `continue`, so a skipped record cannot be read again.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->len == 0)
                continue;
            const auto folder = std::find_if(w.folders.begin(), w.folders.end(),
                                             [e](const std::pair<int, std::string>& f) { return f.first == e->wd; });
            if (folder == w.folders.end())
                continue;
            const std::string path = folder->second + "/" + e->name;
            if (e->mask & IN_ISDIR) {
                if (e->mask & (IN_CREATE | IN_MOVED_TO))
                    add_folder(w, path); // a new folder is watched too
                continue;
            }
            // A file saved twice between polls is listed once.
            if ((e->mask & FILE_EVENTS) && std::find(changed.begin(), changed.end(), path) == changed.end())
                changed.push_back(path);
        }
    }
    return changed;
}

void file_watch_close(file_watch& w)
{
    if (w.fd >= 0)
        close(w.fd);
    w.fd = -1;
    w.folders.clear();
}
