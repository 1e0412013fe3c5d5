// gtex whole-image operations on one 512 x 288 frame, as ratios to memcpy / memset.
#include "bench_support.h"
#include "image/gtex.h"

#include <vector>

namespace {

// Times filling, copying and presenting whole frames, all on one shared set built at the first
// call of f(). Fills are measured against memset and copies against memcpy, and the plain memcpy
// case, doing the baseline's own work, should come out near 1.
struct frames {
    gtex a, b, surface;
    std::vector<uint32_t> surface_pixels;
    frames() : surface_pixels(512 * 384)
    {
        gtex_init_tables();
        a = gtex_create(512, 288, 0x123456);
        b = gtex_create(512, 288, 0x654321);
        // Copy the descriptor first, then swap the pixels: surface keeps a's size but points at a
        // 512 x 384 buffer, and the other order would leave it on a's own pixels.
        surface = a;
        surface.pixels = surface_pixels.data();
    }
};

frames& f()
{
    static frames fr;
    return fr;
}

void BM_memcpy_frame(benchmark::State& s)
{
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy",
                     [] { std::memcpy(f().a.pixels, f().b.pixels, bench::FRAME_PIXELS * 4); });
}

void BM_gtex_fill_black(benchmark::State& s)
{
    bench::run_ratio(s, bench::frame_memset_ns(), "x_memset", [] { gtex_fill(f().a, 0); });
}

void BM_gtex_fill_colour(benchmark::State& s)
{
    bench::run_ratio(s, bench::frame_memset_ns(), "x_memset", [] { gtex_fill(f().a, 0x2200); });
}

void BM_gtex_copy(benchmark::State& s)
{
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [] { gtex_copy(f().a, f().b); });
}

void BM_gtex_present(benchmark::State& s)
{
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [] { gtex_present(f().surface, f().b); });
}

BENCHMARK(BM_memcpy_frame);
BENCHMARK(BM_gtex_fill_black);
BENCHMARK(BM_gtex_fill_colour);
BENCHMARK(BM_gtex_copy);
BENCHMARK(BM_gtex_present);

} // namespace

BENCHMARK_MAIN();
