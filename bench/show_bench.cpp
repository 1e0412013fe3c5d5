// The whole show as a benchmark: the real show when data/ is in the working
// directory (make bench runs from the project root), else the stand-in show,
// played headless and muted on the 60 fps virtual clock from start-up to the
// end of part two, then EPILOGUE_FRAMES frames of each part after the show.
//
// Each frame is timed from the start of the part's draw to the moment the frame
// is on the console (draw, gtex_present, surface copy, console update), through
// a copy of the show whose frame functions are timing wrappers; the demo's own
// path carries no timing. Reported per part: median, 99th percentile and mean
// in microseconds and as ratios to memcpy of one 512 x 288 frame measured in
// this process, and the part's pass floor; then the frame rate of the whole run
// and the mean frame of the show (parts one and two) as a ratio to memcpy.
//
// The pass floor of a part: per frame, the sum over the whole-image operations
// its frames call of the images read and written, halved, in frames, so that a
// memcpy of a frame counts 1 (read one, write one). The calls are counted as
// they are made: the linker sends every call of the library's whole-image
// operations through the TRAFFIC wrappers below (-Wl,--wrap, in
// bench/CMakeLists.txt, which takes the symbol names from this file), which
// add the operation's traffic to the part being drawn.
//
// Then, per part, where its slowest 1% of frames fall in demo time. The sound
// layer decodes each music file on a thread of its own while the show starts
// (at 0 s and at 147.5 s): pinned to a single core (taskset -c N) that thread
// takes turns with the frame loop and those frames look slow; give the run two
// cores (taskset -c N,M) to time the frames alone.
//
// A plain main(): one fixed run, not a repeated Google Benchmark case.
#include "bench_support.h"
#include "frame/demo_entry.h"
#include "frame/placeholder_show.h"
#include "image/gtex.h"
#include "render/context.h"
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
std::array<std::vector<float>, MAX_PARTS> frame_time; // per part, the demo time of each frame
float current_time = 0;                                // the demo time of the frame being drawn
std::array<double, MAX_PARTS> traffic{};              // per part, frames read and written
bool in_frame = false;                                 // between a frame's draw and its showing

// Adds an operation on `pixels` pixels that reads `reads` and writes `writes` images.
void count(int64_t pixels, int reads, int writes)
{
    if (in_frame && pixels > 0)
        traffic[static_cast<size_t>(current_part)] +=
            static_cast<double>(pixels) * (reads + writes) / static_cast<double>(bench::FRAME_PIXELS);
}

} // namespace

// The whole-image operations: symbol, result, parameters, arguments, pixels,
// images read, images written (per pixel of the size given).
#define TRAFFIC(sym, ret, params, args, pixels, reads, writes)                                                        \
    extern "C" ret __real_##sym params;                                                                               \
    extern "C" ret __wrap_##sym params                                                                                \
    {                                                                                                                  \
        count(pixels, reads, writes);                                                                                  \
        return __real_##sym args;                                                                                      \
    }
TRAFFIC(_Z9gtex_fill4gtexj, void, (gtex d, uint32_t c), (d, c), d.count, 0, 1)
TRAFFIC(_Z9gtex_copy4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 1, 1)
TRAFFIC(_Z15gtex_copy_keyed4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z15gtex_copy_alpha4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z14gtex_copy_from4gtexPKji, void, (gtex d, const uint32_t* s, int n), (d, s, n), n, 1, 1)
TRAFFIC(_Z18gtex_flip_vertical4gtex, void, (gtex d), (d), d.count, 2, 2)
// A frame drawn in the surface's picture rows is not copied (its two black rows only).
TRAFFIC(_Z12gtex_present4gtexS_, void, (gtex d, gtex s), (d, s),
        s.pixels == d.pixels + SURFACE_FRAME_OFFSET ? 2 * FRAME_WIDTH : s.count, 1, 1)
TRAFFIC(_Z14gtex_crossfade4gtexS_i, void, (gtex d, gtex s, int l), (d, s, l), d.count, 2, 1)
TRAFFIC(_Z8gtex_add4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z15gtex_add_masked4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z15gtex_alpha_over4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z13gtex_multiply4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 2, 1)
TRAFFIC(_Z21gtex_level_difference4gtexS_i, void, (gtex d, gtex s, int l), (d, s, l), d.count, 2, 1)
TRAFFIC(_Z10gtex_trail4gtexS_i, void, (gtex d, gtex s, int n), (d, s, n), d.count, 2, 2)
TRAFFIC(_Z14gtex_trail_add4gtexS_S_i, void, (gtex d, gtex t, gtex s, int n), (d, t, s, n), s.count, 3, 2)
TRAFFIC(_Z20gtex_trail_add_clear4gtexS_S_i, void, (gtex d, gtex t, gtex s, int n), (d, t, s, n), s.count, 3, 3)
TRAFFIC(_Z19gtex_trail_fade_add4gtexS_i, void, (gtex d, gtex t, int n), (d, t, n), t.count, 2, 2)
TRAFFIC(_Z20gtex_trail_add_faded4gtexS_S_ii, void, (gtex d, gtex t, gtex s, int n, int l), (d, t, s, n, l), s.count, 3, 2)
TRAFFIC(_Z10gtex_noise4gtexi, void, (gtex d, int r), (d, r), d.count, 0, 1)
TRAFFIC(_Z19gtex_negate_rotated4gtexS_, void, (gtex d, gtex s), (d, s), d.count, 1, 1)
TRAFFIC(_Z20gtex_blur_horizontal4gtexS_i, void, (gtex d, gtex s, int r), (d, s, r), d.count, 1, 1)
TRAFFIC(_Z17gtex_blur_shifted4gtexS_iii, void, (gtex d, gtex s, int x, int y, int r), (d, s, x, y, r), d.count, 1, 1)
TRAFFIC(_Z12gtex_distort4gtexS_ii, void, (gtex d, gtex s, int m, int a), (d, s, m, a), d.count, 1, 1)
TRAFFIC(_Z9gtex_zoom4gtexS_iiii, void, (gtex d, gtex s, int a, int b, int c, int e), (d, s, a, b, c, e), d.count, 1, 1)
TRAFFIC(_Z11gtex_tunnel4gtexS_ii, void, (gtex d, gtex t, int u, int v), (d, t, u, v), d.count, 1, 1)
TRAFFIC(_Z11gtex_plasma4gtexPKhS1_fi, void, (gtex d, const uint8_t* a, const uint8_t* b, float t, int s),
        (d, a, b, t, s), d.count, 0, 1)
TRAFFIC(_Z9gtex_blit4gtexS_ii, void, (gtex d, gtex s, int x, int y), (d, s, x, y), s.count, 1, 1)
TRAFFIC(_Z10clip_frame4gtexi, bool, (gtex d, int f), (d, f), d.count, 0, 1)
TRAFFIC(_Z13zbuffer_clearv, void, (), (), static_cast<int64_t>(render_ctx.width) * render_ctx.height, 0, 1)
#undef TRAFFIC

namespace {

template <int I>
void timed_draw(part_state& state, float t)
{
    current_part = I;
    current_time = t;
    in_frame = true;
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
    frame_time[static_cast<size_t>(current_part)].push_back(current_time);
    in_frame = false;
}

double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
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

// Where a part's slowest frames fall: the frames at or above its 99th
// percentile, gathered into runs of demo time with gaps under half a second,
// the runs holding the most of them first.
void print_slow_runs(const char* name, const std::vector<double>& ns, const std::vector<float>& at, double p99,
                     double memcpy_ns)
{
    struct run {
        float from, to;
        int frames;
        double worst;
    };
    std::vector<run> runs;
    for (size_t k = 0; k < ns.size() && k < at.size(); ++k) {
        if (ns[k] < p99)
            continue;
        if (!runs.empty() && at[k] - runs.back().to < 0.5f) {
            runs.back().to = at[k];
            ++runs.back().frames;
            runs.back().worst = std::max(runs.back().worst, ns[k]);
        } else {
            runs.push_back({at[k], at[k], 1, ns[k]});
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [](const run& a, const run& b) { return a.frames > b.frames; });
    std::printf("%-12s slowest 1%%:", name);
    for (size_t k = 0; k < runs.size() && k < 4; ++k)
        std::printf(" %.2f-%.2f s (%d, worst %.1f)", static_cast<double>(runs[k].from),
                    static_cast<double>(runs[k].to), runs[k].frames, runs[k].worst / memcpy_ns);
    if (runs.size() > 4)
        std::printf(" and %zu more runs", runs.size() - 4);
    std::printf("\n");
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

    std::printf("%-12s %7s %9s %9s %9s | %8s %8s %8s | %7s %9s\n", "part", "frames", "median us", "p99 us",
                "mean us", "median", "p99", "mean", "floor", "mean/floor");
    std::printf("%-12s %7s %9s %9s %9s | %26s | %7s\n", "", "", "", "", "", "x memcpy of a frame", "x memcpy");
    size_t total = 0;
    double show_ns = 0; // the timed parts' frames
    size_t show_frames = 0;
    for (int i = 0; i < original.part_count; ++i) {
        const std::vector<double>& t = frame_ns[static_cast<size_t>(i)];
        total += t.size();
        const double median = percentile(t, 0.5), p99 = percentile(t, 0.99), m = mean(t);
        const double floor = t.empty() ? 0 : traffic[static_cast<size_t>(i)] / 2 / static_cast<double>(t.size());
        std::printf("%-12s %7zu %9.1f %9.1f %9.1f | %8.2f %8.2f %8.2f | %7.2f %9.2f\n", original.parts[i].name,
                    t.size(), median / 1000, p99 / 1000, m / 1000, median / memcpy_ns, p99 / memcpy_ns, m / memcpy_ns,
                    floor, floor > 0 ? m / memcpy_ns / floor : 0.0);
        if (!std::isinf(original.parts[i].end_time)) {
            show_ns += m * static_cast<double>(t.size());
            show_frames += t.size();
        }
    }
    for (int i = 0; i < original.part_count; ++i)
        print_slow_runs(original.parts[i].name, frame_ns[static_cast<size_t>(i)], frame_time[static_cast<size_t>(i)],
                        percentile(frame_ns[static_cast<size_t>(i)], 0.99), memcpy_ns);
    const double loop_s = any_frame ? std::chrono::duration<double>(run_end - first_begin).count() : 0;
    const double load_s = std::chrono::duration<double>((any_frame ? first_begin : run_end) - run_begin).count();
    std::printf("total: %zu frames in %.2f s after %.2f s of loading: %.1f frames per second; "
                "memcpy of one 512 x 288 frame %.1f us\n",
                total, loop_s, load_s, loop_s > 0 ? static_cast<double>(total) / loop_s : 0.0, memcpy_ns / 1000);
    if (show_frames > 0)
        std::printf("the show (the timed parts): %zu frames, mean frame %.2f x memcpy, %.1f frames per second\n",
                    show_frames, show_ns / static_cast<double>(show_frames) / memcpy_ns,
                    1e9 * static_cast<double>(show_frames) / show_ns);
    return 0;
}
