// The 2D image operations on one 512 x 288 frame, each as a ratio to memcpy of one frame
// measured in the same run (x_memcpy); the SIMD combiners also per instruction set and as
// a ratio to their scalar reference (x_reference; "scalar" is the fast form forced to plain C++).
#include "bench_support.h"
#include "image/blur.h"
#include "image/combine.h"
#include "image/distort.h"
#include "image/plasma.h"
#include "image/tunnel.h"
#include "image/zoom_blit.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Registers each image operation as a benchmark built at run time, since which instruction sets
// exist is known only then. Operations are parameterless closures over one shared set of frames,
// handed to register_ratio for a plain ratio or to register_combiner for one entry per instruction
// set plus a reference entry. Nothing refills the frames between benchmarks, so whatever one
// operation leaves in them is the input of the next. The choice of instruction set is shared too,
// so code that changes it puts the old one back.
struct frames {
    gtex a, b, c, tex, sprite;
    gtex sparse, sparse_trail; // black but for short runs of pixels, as a wire-frame layer
    std::vector<uint8_t> plasma_a, plasma_b;
    frames() : plasma_a(PLASMA_TABLE_SIZE), plasma_b(PLASMA_TABLE_SIZE)
    {
        gtex_init_tables();
        gtex_init_tunnel_tables();
        plasma_init_tables(plasma_a.data(), plasma_b.data());
        a = gtex_create(512, 288, 0);
        b = gtex_create(512, 288, 0);
        c = gtex_create(512, 288, 0);
        tex = gtex_create(256, 256, 0);
        sprite = gtex_create(32, 32, 0);
        // The fixed seed gives the same pixels in every run, so figures from two runs are
        // comparable.
        std::mt19937 rng(1);
        for (gtex g : {a, b, c, tex})
            for (int i = 0; i < g.count; ++i)
                g.pixels[i] = static_cast<uint32_t>(rng());
        gtex_light_sprite(sprite, 0xFFFFFF);
        sparse = gtex_create(512, 288, 0);
        sparse_trail = gtex_create(512, 288, 0);
        // Both loops advance the same i. With i at 10 and a run of 5, pixels 10 to 14 are filled
        // and i is left at 15; the outer step then adds 1 to 600, so at least one black pixel
        // parts two runs. The min cuts the last run off at the end of the frame.
        for (int i = static_cast<int>(rng() % 64); i < sparse.count; i += 1 + static_cast<int>(rng() % 600))
            for (int e = std::min(sparse.count, i + 1 + static_cast<int>(rng() % 30)); i < e; ++i)
                sparse.pixels[i] = static_cast<uint32_t>(rng());
    }
};

frames& f()
{
    // Built on the first call, which comes from inside a running operation and not while the
    // benchmarks are being registered.
    static frames fr;
    return fr;
}

using op = std::function<void()>;

// The closure keeps its own copy of fn, because it runs long after this function has returned.
void register_ratio(const std::string& name, op fn)
{
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) {
        bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", fn);
    });
}

// A SIMD operation: once per available instruction set, plus its scalar reference.
void register_combiner(const std::string& name, op fast, op scalar)
{
    for (combine_isa isa : {combine_isa::avx2, combine_isa::sse2, combine_isa::scalar}) {
        // An instruction set this processor lacks gets no entry at all, rather than a failing or
        // skipped one.
        if (!combine_isa_available(isa))
            continue;
        const std::string full = name + "/" + combine_isa_name(isa);
        benchmark::RegisterBenchmark(full.c_str(), [fast, scalar, isa](benchmark::State& s) {
            // Saved and restored around the measurement, otherwise the benchmarks that follow
            // would run with this one's instruction set.
            const combine_isa saved = combine_active_isa();
            combine_use_isa(isa);
            const double scalar_ns = bench::median_ns(scalar, 11, 8);
            bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", fast);
            // Has to follow run_ratio, which sets the "us" counter. Microseconds become
            // nanoseconds here: 20 us against a reference of 100000 ns gives 0.2, a fifth of the
            // reference's time.
            s.counters["x_reference"] = s.counters["us"] * 1000.0 / scalar_ns;
            combine_use_isa(saved);
        });
    }
    // Outside the loop, so the reference is listed once, with its own ratio to memcpy.
    register_ratio(name + "/reference", scalar);
}

void register_all()
{
    // The same work as the yardstick itself, so a figure far from 1 hints at a noisy run.
    register_ratio("memcpy_frame", [] { std::memcpy(f().a.pixels, f().b.pixels, bench::FRAME_PIXELS * 4); });

    register_combiner("gtex_crossfade", [] { gtex_crossfade(f().a, f().b, 100); },
                      [] { gtex_crossfade_scalar(f().a, f().b, 100); });
    register_combiner("gtex_add", [] { gtex_add(f().a, f().b); }, [] { gtex_add_scalar(f().a, f().b); });
    register_combiner("gtex_add_masked", [] { gtex_add_masked(f().a, f().b); },
                      [] { gtex_add_masked_scalar(f().a, f().b); });
    register_combiner("gtex_alpha_over", [] { gtex_alpha_over(f().a, f().b); },
                      [] { gtex_alpha_over_scalar(f().a, f().b); });
    register_combiner("gtex_multiply", [] { gtex_multiply(f().a, f().b); }, [] { gtex_multiply_scalar(f().a, f().b); });
    register_combiner("gtex_level_difference", [] { gtex_level_difference(f().a, f().b, 100); },
                      [] { gtex_level_difference_scalar(f().a, f().b, 100); });
    // The trail changes its source, so it runs against a third frame that stays random enough.
    register_combiner("gtex_trail_2", [] { gtex_trail(f().a, f().b, 2); }, [] { gtex_trail_scalar(f().a, f().b, 2); });
    register_combiner("gtex_trail_3", [] { gtex_trail(f().a, f().b, 3); }, [] { gtex_trail_scalar(f().a, f().b, 3); });
    // A mostly black layer added over a frame; the fused trail and add over a dense
    // layer, and over a mostly black one whose trail has settled on it (the glow of a
    // wire frame).
    register_ratio("gtex_add_sparse", [] { gtex_add(f().a, f().sparse); });
    register_ratio("gtex_trail_add_2", [] { gtex_trail_add(f().a, f().b, f().c, 2); });
    register_ratio("gtex_trail_add_2_sparse", [] { gtex_trail_add(f().a, f().sparse_trail, f().sparse, 2); });
    register_combiner("gtex_negate_rotated", [] { gtex_negate_rotated(f().a, f().b); },
                      [] { gtex_negate_rotated_scalar(f().a, f().b); });
    register_ratio("gtex_noise", [] { gtex_noise(f().a, 160); });

    register_combiner("gtex_blur_horizontal_r16", [] { gtex_blur_horizontal(f().a, f().c, 16); },
                      [] { gtex_blur_horizontal_reference(f().a, f().c, 16); });
    register_combiner("gtex_blur_horizontal_r32", [] { gtex_blur_horizontal(f().a, f().c, 32); },
                      [] { gtex_blur_horizontal_reference(f().a, f().c, 32); });
    register_combiner("gtex_blur_shifted_r8", [] { gtex_blur_shifted(f().a, f().c, 0, 0, 8); },
                      [] { gtex_blur_shifted_reference(f().a, f().c, 0, 0, 8); });
    register_combiner("gtex_zoom_echo", [] { gtex_zoom(f().a, f().c, 7, 5, 512 - 3, 288 - 11); },
                      [] { gtex_zoom_reference(f().a, f().c, 7, 5, 512 - 3, 288 - 11); });
    register_combiner("gtex_zoom_2x", [] { gtex_zoom(f().a, f().c, 0, 0, 256, 144); },
                      [] { gtex_zoom_reference(f().a, f().c, 0, 0, 256, 144); });
    // Still set against a whole frame: the sprite has 1024 pixels and the frame 147456, so merely
    // copying the sprite would be about 1/144.
    register_ratio("gtex_blit_32", [] { gtex_blit(f().a, f().sprite, 10, 0); });
    register_ratio("gtex_light_sprite_32", [] { gtex_light_sprite(f().sprite, 0xFFFFFF); });
    for (int mode : {0, 1, 2})
        for (combine_isa isa : {combine_isa::avx2, combine_isa::sse2}) {
            if (!combine_isa_available(isa))
                continue;
            // With no reference to compare against, this goes through register_ratio, and the
            // switch of instruction set is part of the timed operation. mode and isa are captured
            // by value, as the loops are over when it runs.
            register_ratio("gtex_distort_mode" + std::to_string(mode) + "/" + combine_isa_name(isa), [mode, isa] {
                const combine_isa saved = combine_active_isa();
                combine_use_isa(isa);
                gtex_distort(f().a, f().c, mode, 40);
                combine_use_isa(saved);
            });
        }
    register_combiner("gtex_tunnel", [] { gtex_tunnel(f().a, f().tex, -20500, 10250); },
                      [] { gtex_tunnel_reference(f().a, f().tex, -20500, 10250); });
    register_ratio("gtex_plasma", [] { gtex_plasma(f().a, f().plasma_a.data(), f().plasma_b.data(), 102.5f, 0); });
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before RunSpecifiedBenchmarks, which runs only what has been registered by then.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
