/*
 * Plays scripted keys and picture dumps against demo time. script_prepare sorts the lists once,
 * then script_deliver and script_dump walk them with cursors kept in the script, so an entry is
 * handled once however often they are called. Both loops stop at the first entry not yet due,
 * which is why the lists must be sorted. Only script_rearm_dumps moves a cursor back.
 */
#include "frame/frame_script.h"

#include "platform/ptc.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

frame_script script_prepare(const std::vector<scripted_key>& keys, const std::vector<double>& dump_times,
                            const std::string& dump_dir)
{
    frame_script s;
    for (const scripted_key& k : keys)
        (k.at_top ? s.top_keys : s.frame_keys).push_back(k);
    auto by_time = [](const scripted_key& a, const scripted_key& b) { return a.time < b.time; };
    // Stable: keys at the same time arrive in the order given.
    std::stable_sort(s.top_keys.begin(), s.top_keys.end(), by_time);
    std::stable_sort(s.frame_keys.begin(), s.frame_keys.end(), by_time);
    s.dump_times = dump_times;
    std::sort(s.dump_times.begin(), s.dump_times.end());
    // With an empty folder name the joined path would start with a slash and point at the root.
    s.dump_dir = dump_dir.empty() ? "." : dump_dir;
    return s;
}

void script_deliver(frame_script& script, ptc::console& console, float t, bool at_top)
{
    std::vector<scripted_key>& keys = at_top ? script.top_keys : script.frame_keys;
    size_t& next = at_top ? script.top_next : script.frame_next;
    // A late frame catches up: with keys at 1.0 and 1.2, a frame at 1.5 queues both.
    while (next < keys.size() && static_cast<double>(t) >= keys[next].time) {
        console.push_key(ptc::key{keys[next].code, false, keys[next].shift, false});
        ++next;
    }
}

// With dumps at 1, 2 and 3 all written, a jump to 2 lowers dump_next from 3 to 1; a jump forward
// leaves it alone.
void script_rearm_dumps(frame_script& script, double t)
{
    const auto& d = script.dump_times;
    script.dump_next =
        std::min(script.dump_next, static_cast<size_t>(std::lower_bound(d.begin(), d.end(), t) - d.begin()));
}

bool script_keys_left(const frame_script& script)
{
    return script.top_next < script.top_keys.size() || script.frame_next < script.frame_keys.size();
}

bool script_dump_dir_ready(const std::string& dir, std::string& why)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            why = dir + ": cannot create the folder: " + ec.message();
            return false;
        }
    }
    // Making a file in a folder takes search permission as well as write permission.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        why = dir + ": cannot write in the folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string script_dump_name(double seconds)
{
    char name[64];
    std::snprintf(name, sizeof name, "dump-%08.3f.png", seconds);
    return name;
}

void script_dump(frame_script& script, const ptc::console& console, float t)
{
    while (script.dump_next < script.dump_times.size() &&
           static_cast<double>(t) >= script.dump_times[script.dump_next]) {
        const std::string path = script.dump_dir + "/" + script_dump_name(script.dump_times[script.dump_next]);
        // Moving on before the write keeps a failed dump from being tried again every frame.
        ++script.dump_next;
        // A missing dump directory is made; if that fails, writing the file says why.
        std::error_code ignored;
        std::filesystem::create_directories(script.dump_dir, ignored);
        try {
            console.write_png(path.c_str());
        } catch (const ptc::DynamicError& e) {
            // A closed console is passed up to the caller; other errors are reported and the loop
            // goes on.
            if (e.error_object().kind == ptc::error_kind::closed)
                throw;
            ptc::report(e.error_object());
        }
    }
}
