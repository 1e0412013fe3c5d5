// The whole show as a benchmark: the real show when data/ is in the working
// directory (make bench runs from the project root), else the stand-in show,
// played headless and muted on the 60 fps virtual clock from start-up to the
// end of part two, then EPILOGUE_FRAMES frames of each part after the show.
//
// Each frame is timed from the start of the part's draw to the moment the frame
// is on the console (draw, gtex_present, surface copy, console update), through
// a copy of the show whose frame functions are timing wrappers; the demo's own
// path carries no timing. Reported per part: median and 99th percentile in
// microseconds and the median as a ratio to memcpy of one 512 x 288 frame,
// measured in this process; and the frame rate of the whole run.
//
// A plain main(): one fixed run, not a repeated Google Benchmark case.
#include "bench_support.h"
#include "frame/demo_entry.h"
#include "frame/placeholder_show.h"
#include "timeline/show_parts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

constexpr double FPS = 60;
constexpr int EPILOGUE_FRAMES = 120;
constexpr int MAX_PARTS = 8;

using clock_type = std::chrono::steady_clock;

const show* timed_show_of = nullptr;   // the show being timed
int current_part = 0;                  // the part whose frame is being drawn
clock_type::time_point frame_begin;    // when its draw began
clock_type::time_point first_begin;    // the first frame's draw
bool any_frame = false;
std::array<std::vector<double>, MAX_PARTS> frame_ns; // per part, one entry per frame

template <int I>
void timed_draw(part_state& state, float t)
{
    current_part = I;
    frame_begin = clock_type::now();
    if (!any_frame) {
        first_begin = frame_begin;
        any_frame = true;
    }
    timed_show_of->parts[I].draw(state, t);
}

template <size_t... I>
constexpr std::array<part_draw, sizeof...(I)> make_timed_draws(std::index_sequence<I...>)
{
    return {timed_draw<static_cast<int>(I)>...};
}
constexpr auto timed_draws = make_timed_draws(std::make_index_sequence<MAX_PARTS>{});

void frame_shown(const ptc::console&, float)
{
    frame_ns[static_cast<size_t>(current_part)].push_back(
        std::chrono::duration<double, std::nano>(clock_type::now() - frame_begin).count());
}

// The first virtual frame drawn at or past `end` (the part loop compares the
// float demo_time with the end time).
int64_t first_frame_at(double end)
{
    int64_t n = static_cast<int64_t>(std::floor(end * FPS)) - 2;
    if (n < 0)
        n = 0;
    while (static_cast<double>(static_cast<float>(static_cast<double>(n) / FPS)) < end)
        ++n;
    return n;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

} // namespace

int main()
{
    const bool real = std::filesystem::is_directory("data");
    const show& original = real ? demo_show() : placeholder_show();
    if (original.part_count > MAX_PARTS) {
        std::fprintf(stderr, "show_bench: the show has %d parts, the harness times at most %d\n",
                     original.part_count, MAX_PARTS);
        return 1;
    }
    std::printf("show_bench: %s, headless, muted, %.0f fps virtual clock, %d frames of each part after the show\n",
                real ? "the show from data/" : "no data/ in the working directory: the placeholder show", FPS,
                EPILOGUE_FRAMES);
    const double memcpy_ns = bench::frame_memcpy_ns();

    // The timed copy: the same parts with wrapped frame functions; the parts
    // that run until a key get end times EPILOGUE_FRAMES frames apart instead
    // (a scripted key would end them all, as a key left pending does).
    std::array<part, MAX_PARTS> parts{};
    int64_t next_start = 0; // first frame of the next part
    for (int i = 0; i < original.part_count; ++i) {
        parts[static_cast<size_t>(i)] = original.parts[i];
        parts[static_cast<size_t>(i)].draw = timed_draws[static_cast<size_t>(i)];
        double& end = parts[static_cast<size_t>(i)].end_time;
        if (std::isinf(end)) {
            next_start += EPILOGUE_FRAMES;
            end = (static_cast<double>(next_start) - 0.5) / FPS;
        } else {
            next_start = first_frame_at(end);
        }
    }
    const show timed = {parts.data(), original.part_count, original.load, original.start_clip_clock,
                        original.clip_close, original.unload};
    timed_show_of = &original;

    demo_options options;
    options.headless = true;
    options.mute = true;
    options.fps = FPS;
    options.keep_console_after_show = true;
    const auto run_begin = clock_type::now();
    const int status = WinMain(options, timed, frame_shown);
    const auto run_end = clock_type::now();
    if (status != 0) {
        std::fprintf(stderr, "show_bench: the show ended with status %d\n", status);
        return 1;
    }

    std::printf("%-12s %8s %12s %12s %16s\n", "part", "frames", "median us", "p99 us", "median x memcpy");
    size_t total = 0;
    for (int i = 0; i < original.part_count; ++i) {
        const std::vector<double>& t = frame_ns[static_cast<size_t>(i)];
        total += t.size();
        const double median = percentile(t, 0.5);
        std::printf("%-12s %8zu %12.1f %12.1f %16.2f\n", original.parts[i].name, t.size(), median / 1000,
                    percentile(t, 0.99) / 1000, median / memcpy_ns);
    }
    const double loop_s = any_frame ? std::chrono::duration<double>(run_end - first_begin).count() : 0;
    const double load_s = std::chrono::duration<double>((any_frame ? first_begin : run_end) - run_begin).count();
    std::printf("total: %zu frames in %.2f s after %.2f s of loading: %.1f frames per second; "
                "memcpy of one 512 x 288 frame %.1f us\n",
                total, loop_s, load_s, loop_s > 0 ? static_cast<double>(total) / loop_s : 0.0, memcpy_ns / 1000);
    return 0;
}
