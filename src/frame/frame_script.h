// Scripted input and picture dumps for runs without a person at the keyboard.
//
// A scripted key is delivered at the first frame whose demo_time (the time it
// is drawn with) is at or past its time. Escape and space arrive while that
// frame is drawn, so its own key drain reads them; a "next" key arrives at the
// top of the loop, before the pending-key test, so it ends the running part.
// In the timed parts of the show it stays pending, as a real key does, and
// ends every part after it that tests first (next@0 skips both parts of the
// show); in the parts after the show it is taken once it has ended one part,
// so each next moves on by one part.
// Dumps write the console image after the frame is shown.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace ptc {
class console;
}

struct scripted_key {
    int code;
    double time;
    bool at_top;        // delivered before the pending-key test of a part loop
    bool shift = false; // pressed with Shift (seek+10, seek-10)
};

struct frame_script {
    std::vector<scripted_key> top_keys;   // sorted by time
    std::vector<scripted_key> frame_keys; // sorted by time
    std::vector<double> dump_times;       // sorted
    std::string dump_dir;
    size_t top_next = 0, frame_next = 0, dump_next = 0;
};

// The script of a run: the keys split into top-of-loop and in-frame ones, each list and the dump times sorted.
frame_script script_prepare(const std::vector<scripted_key>& keys, const std::vector<double>& dump_times,
                            const std::string& dump_dir);
// Queues the keys of one kind that are due at time t.
void script_deliver(frame_script& script, ptc::console& console, float t, bool at_top);
// After a jump to time t: the dumps at or past t are due again (a jump back
// writes them anew, a jump forward writes the ones it passed at once).
void script_rearm_dumps(frame_script& script, double t);
// True while scripted keys remain to be delivered.
bool script_keys_left(const frame_script& script);
// Writes the dumps that are due at time t; a file that cannot be written is
// reported in one line and the run goes on.
void script_dump(frame_script& script, const ptc::console& console, float t);
// Makes the dump directory (and its parents) when missing and checks that files
// can be made in it, before the run starts; false with the reason, e.g.
// "shots: cannot create the folder: Permission denied".
bool script_dump_dir_ready(const std::string& dir, std::string& why);
// The file name of the dump at time seconds: "dump-%08.3f.png", e.g. dump-0012.500.png.
std::string script_dump_name(double seconds);
