// What a jump in the show costs: the real show (make bench runs from the project
// root, where data/ is) on the 60 fps virtual clock, a jump to each of a few
// moments, the show's state rewound and the frames of history drawn unseen.
// Reported per moment: the frames drawn, the median of a few jumps in
// milliseconds and as a ratio to memcpy of one 512 x 288 frame measured in
// this process. Without data/ it says so and reports nothing.
//
// A plain main(): a handful of fixed jumps, not a repeated Google Benchmark case.
#include "bench_support.h"
#include "frame/seek.h"
#include "log/quiet.h"
#include "platform/system.h"
#include "timeline/show_parts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

int main()
{
    if (!std::filesystem::exists("data/3d/xtorins4.3ds")) {
        std::printf("bench_seek: no data/ here (make data, then run from the project root)\n");
        return 0;
    }
    const double memcpy_ns = bench::frame_memcpy_ns();
    system_set_virtual_fps(60);
    const show& s = demo_show();
    part_state state{};
    log_quiet_scope quiet(false); // the loaders' debug lines
    if (!s.load(state))
        return 1;
    quiet.end();
    const seek_schedule schedule = seek_schedule_for(s, 60);
    std::printf("%-10s %8s %10s %14s\n", "moment", "history", "jump ms", "x memcpy");
    for (const double t : {5.0, 30.0, 80.0, 140.0, 200.0, 240.0, 260.0, 275.0}) {
        const size_t k = seek_frame_at(schedule, t);
        const int history = s.history_frames(schedule.frames[k].part, schedule.frames[k].t);
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) {
            const auto from = std::chrono::steady_clock::now();
            seek_jump(schedule, k, seek_target{&s, &state, nullptr, nullptr, false, nullptr});
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        std::printf("%-10.1f %8d %10.1f %14.0f\n", t, history, median, median * 1e6 / memcpy_ns);
    }
    if (s.unload)
        s.unload(state);
    return 0;
}
