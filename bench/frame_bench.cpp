// The frame loop's own cost per frame on the headless console, besides what a
// part draws: lock, gtex_present, unlock, surface-to-console copy, update and
// the pending-key test, as a ratio to memcpy of one 512 x 288 frame.
#include "bench_support.h"
#include "image/gtex.h"
#include "platform/ptc.h"

namespace {

const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

struct frame_rig {
    ptc::console console;
    ptc::surface surface{512, 384, FORMAT};
    gtex screen, work;
    frame_rig()
    {
        ptc::console_options o;
        o.headless = true;
        ptc::set_console_options(o);
        console.open(".", 512, 384, FORMAT, 0);
        gtex_init_tables();
        screen = gtex_create(512, 288, 0);
        work = gtex_create(512, 288, 0x336699);
    }
    void frame()
    {
        benchmark::DoNotOptimize(console.key());
        screen.pixels = static_cast<uint32_t*>(surface.lock());
        gtex_present(screen, work);
        surface.unlock();
        surface.copy(console);
        console.update();
    }
};

void BM_frame_overhead(benchmark::State& s)
{
    static frame_rig rig;
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [] { rig.frame(); });
}
BENCHMARK(BM_frame_overhead);

} // namespace

BENCHMARK_MAIN();
