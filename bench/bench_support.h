// Benchmarks report every figure against a baseline measured in the same process:
// memcpy or memset of one 512 x 288 frame (589 824 bytes).
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

constexpr size_t FRAME_PIXELS = 512 * 288;

// Median over batches of back-to-back calls of f, in nanoseconds per call
// (batches, like the benchmark loop itself, so both see the same cache state).
template <class F>
double median_ns(F&& f, int runs = 41, int batch = 64)
{
    for (int k = 0; k < batch * 8; ++k) // warm caches and clock
        f();
    std::vector<double> t(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        for (int k = 0; k < batch; ++k) {
            f();
            benchmark::ClobberMemory();
        }
        auto b = std::chrono::steady_clock::now();
        t[static_cast<size_t>(i)] = std::chrono::duration<double, std::nano>(b - a).count() / batch;
    }
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    return t[static_cast<size_t>(runs / 2)];
}

inline double frame_memcpy_ns()
{
    static const double ns = [] {
        std::vector<uint32_t> a(FRAME_PIXELS, 1), b(FRAME_PIXELS, 2);
        return median_ns([&] { std::memcpy(b.data(), a.data(), FRAME_PIXELS * 4); benchmark::DoNotOptimize(b.data()); });
    }();
    return ns;
}

inline double frame_memset_ns()
{
    static const double ns = [] {
        std::vector<uint32_t> a(FRAME_PIXELS, 1);
        return median_ns([&] { std::memset(a.data(), 0x5A, FRAME_PIXELS * 4); benchmark::DoNotOptimize(a.data()); });
    }();
    return ns;
}

// Runs f once per iteration and records its mean time as a ratio to the baseline.
template <class F>
void run_ratio(benchmark::State& state, double baseline_ns, const char* counter, F&& f)
{
    auto a = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f();
        benchmark::ClobberMemory();
    }
    auto b = std::chrono::steady_clock::now();
    double per = std::chrono::duration<double, std::nano>(b - a).count() / static_cast<double>(state.iterations());
    state.counters[counter] = per / baseline_ns;
    state.counters["us"] = per / 1000.0;
}

} // namespace bench
