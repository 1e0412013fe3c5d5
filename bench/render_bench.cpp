// Triangle fillers on a 512 x 288 frame, each iteration clearing the colour
// and depth buffers and drawing one workload (as the comparison figures of
// other rasterizers are taken): 2 000 random triangles of about 200 pixels,
// 20 large triangles covering the screen about ten times, and a mesh of about
// 10 000 triangles of about 30 pixels. Reported: triangles and Mpixels per
// second, and the time of one iteration as a ratio to memset of a frame; the
// classic objects' flat and textured fillers run the same workloads.
//
// Set-up cost per triangle, per filler family (the *_setup cases): the time of
// a triangle of the small workloads beyond what its pixels cost at the rate of
// the large one, t_small / n - (pixels_small / n) * (t_large / pixels_large),
// in nanoseconds and as a ratio to memcpy of one frame per 1 000 triangles.
#include "bench_support.h"
#include "classic/primitives.h"
#include "image/gtex.h"
#include "render/context.h"
#include "render/fill_flat.h"
#include "render/fill_ptex.h"
#include "render/fill_tex.h"
#include "render/fill_triangle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 512;
constexpr int H = 288;

struct vert {
    float x, y, z, u, v;
    int r, g, b;
};
struct tri {
    vert p[3];
};

struct workload {
    const char* name;
    std::vector<tri> tris;
    double pixels; // sum of the triangles' areas
};

uint32_t lcg_state = 12345;
float frand() // 0 .. 1
{
    lcg_state = lcg_state * 1664525u + 1013904223u;
    return static_cast<float>(lcg_state >> 8) / 16777216.0f;
}

float area(const tri& t)
{
    return std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y)) *
           0.5f;
}

vert make_vert(float x, float y)
{
    vert v;
    v.x = x;
    v.y = y;
    v.z = -10.0f - 990.0f * frand();
    v.u = std::fmod(x, 256.0f);
    v.v = std::fmod(y, 256.0f);
    v.r = static_cast<int>(255 * frand());
    v.g = static_cast<int>(255 * frand());
    v.b = static_cast<int>(255 * frand());
    return v;
}

workload random_small()
{
    workload w{"2000x200px", {}, 0};
    while (w.tris.size() < 2000) {
        float cx = 20 + frand() * (W - 40), cy = 20 + frand() * (H - 40);
        tri t;
        for (vert& v : t.p)
            v = make_vert(cx + (frand() - 0.5f) * 30, cy + (frand() - 0.5f) * 30);
        float a = area(t);
        if (a < 20)
            continue;
        float s = std::sqrt(200.0f / a); // scale about the centre to 200 pixels
        bool inside = true;
        for (vert& v : t.p) {
            v.x = cx + (v.x - cx) * s;
            v.y = cy + (v.y - cy) * s;
            inside = inside && v.x >= 1 && v.x < W - 1 && v.y >= 0 && v.y < H - 1;
        }
        if (!inside)
            continue;
        w.pixels += area(t);
        w.tris.push_back(t);
    }
    return w;
}

workload large()
{
    workload w{"20_large", {}, 0};
    for (int i = 0; i < 10; ++i) {
        tri a{{make_vert(1, 0), make_vert(511, 0), make_vert(1, 287)}};
        tri b{{make_vert(511, 0), make_vert(511, 287), make_vert(1, 287)}};
        w.pixels += area(a) + area(b);
        w.tris.push_back(a);
        w.tris.push_back(b);
    }
    return w;
}

workload mesh()
{
    workload w{"10000x30px_mesh", {}, 0};
    const int cols = 70, rows = 36;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<vert> grid;
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                float x = 1 + i * (W - 2.0f) / cols, y = j * (H - 1.0f) / rows;
                if (i > 0 && i < cols)
                    x += (frand() - 0.5f) * 2;
                if (j > 0 && j < rows)
                    y += (frand() - 0.5f) * 2;
                grid.push_back(make_vert(x, y));
            }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const vert& a = grid[j * (cols + 1) + i];
                const vert& b = grid[j * (cols + 1) + i + 1];
                const vert& c = grid[(j + 1) * (cols + 1) + i];
                const vert& d = grid[(j + 1) * (cols + 1) + i + 1];
                tri t1{{a, b, d}}, t2{{a, d, c}};
                w.pixels += area(t1) + area(t2);
                w.tris.push_back(t1);
                w.tris.push_back(t2);
            }
    }
    return w;
}

struct bench_state {
    std::vector<uint32_t> frame;
    std::vector<uint32_t> texture;
    workload loads[3];
    bench_state() : frame(W * H), texture(256 * 256), loads{random_small(), large(), mesh()}
    {
        render_init(W, H);
        gtex_init_tables(); // the classic fillers' row table
        // VELMAR_FILL_LANES=1, 4 or 8 picks the span width of the opaque flat
        // and Gouraud modes (default: the widest this processor runs).
        if (const char* lanes = std::getenv("VELMAR_FILL_LANES")) {
            int n = std::atoi(lanes);
            render_fill::fill_lanes = n >= render_fill::fill_lanes_best() ? render_fill::fill_lanes_best() : n;
        }
        for (size_t i = 0; i < texture.size(); ++i)
            texture[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    }
};

bench_state& st()
{
    static bench_state s;
    return s;
}

inline int I(float f) { return static_cast<int>(f); }

enum filler { FLAT_Z, GOURAUD_Z, TEX_Z, PTEX, CLASSIC_FLAT, CLASSIC_TEX };

template <filler K>
void draw_all(uint32_t* px, const std::vector<tri>& tris, const uint32_t* tex)
{
    for (const tri& t : tris) {
        const vert &a = t.p[0], &b = t.p[1], &c = t.p[2];
        if constexpr (K == FLAT_Z)
            tri_flat_z(px, I(a.x), I(a.y), I(a.z), I(b.x), I(b.y), I(b.z), I(c.x), I(c.y), I(c.z),
                       static_cast<uint32_t>(a.r << 16 | a.g << 8 | a.b));
        else if constexpr (K == GOURAUD_Z)
            tri_gouraud_z(px, I(a.x), I(a.y), I(a.z), a.r, a.g, a.b, I(b.x), I(b.y), I(b.z), b.r, b.g, b.b, I(c.x),
                          I(c.y), I(c.z), c.r, c.g, c.b);
        else if constexpr (K == TEX_Z)
            tri_tex_z(px, I(a.x), I(a.y), I(a.z), I(a.u), I(a.v), I(b.x), I(b.y), I(b.z), I(b.u), I(b.v), I(c.x),
                      I(c.y), I(c.z), I(c.u), I(c.v), tex, 256, 256);
        else if constexpr (K == PTEX)
            tri_ptex(px, a.x, a.y, a.z, a.u, a.v, b.x, b.y, b.z, b.u, b.v, c.x, c.y, c.z, c.u, c.v, tex, 256, 256);
        else if constexpr (K == CLASSIC_FLAT)
            fill_flat_triangle(px, I(a.x), I(a.y), I(b.x), I(b.y), I(c.x), I(c.y),
                               static_cast<uint32_t>(a.r << 16 | a.g << 8 | a.b));
        else
            fill_textured_triangle(px, tex, I(a.x), I(a.y), I(b.x), I(b.y), I(c.x), I(c.y), I(a.u), I(a.v), I(b.u),
                                   I(b.v), I(c.u), I(c.v));
    }
}

template <filler K>
void draw_workload(bench_state& b, const workload& w)
{
    std::memset(b.frame.data(), 0, b.frame.size() * 4);
    zbuffer_clear();
    draw_all<K>(b.frame.data(), w.tris, b.texture.data());
    benchmark::DoNotOptimize(b.frame.data());
}

template <filler K>
void BM_fill(benchmark::State& s)
{
    bench_state& b = st();
    const workload& w = b.loads[s.range(0)];
    s.SetLabel(w.name);
    bench::run_ratio(s, bench::frame_memset_ns(), "x_memset", [&] { draw_workload<K>(b, w); });
    double seconds = s.counters["us"] * 1e-6;
    s.counters["Mtris_s"] = static_cast<double>(w.tris.size()) / seconds * 1e-6;
    s.counters["Mpix_s"] = w.pixels / seconds * 1e-6;
}

// Set-up cost per triangle of workload range(0) (0 or 2), against the pixel
// rate of the large workload; the empty draw (clears only) is taken off both.
template <filler K>
void BM_setup(benchmark::State& s)
{
    bench_state& b = st();
    const workload& w = b.loads[s.range(0)];
    const workload& big = b.loads[1];
    const workload none{"none", {}, 0};
    s.SetLabel(w.name);
    double per = 0;
    for (auto _ : s) {
        const double empty = bench::median_ns([&] { draw_workload<K>(b, none); }, 15, 8);
        const double t_small = bench::median_ns([&] { draw_workload<K>(b, w); }, 15, 4) - empty;
        const double t_big = bench::median_ns([&] { draw_workload<K>(b, big); }, 15, 4) - empty;
        const double n = static_cast<double>(w.tris.size());
        per = t_small / n - (w.pixels / n) * (t_big / big.pixels);
    }
    s.counters["setup_ns"] = per;
    s.counters["setup_1000_x_memcpy"] = per * 1000 / bench::frame_memcpy_ns();
}

void BM_memset_frame(benchmark::State& s)
{
    std::vector<uint32_t> a(W * H);
    bench::run_ratio(s, bench::frame_memset_ns(), "x_memset", [&] { std::memset(a.data(), 0x5A, a.size() * 4); });
}

} // namespace

BENCHMARK(BM_memset_frame);
BENCHMARK(BM_fill<FLAT_Z>)->Name("tri_flat_z")->DenseRange(0, 2);
BENCHMARK(BM_fill<GOURAUD_Z>)->Name("tri_gouraud_z")->DenseRange(0, 2);
BENCHMARK(BM_fill<TEX_Z>)->Name("tri_tex_z")->DenseRange(0, 2);
BENCHMARK(BM_fill<PTEX>)->Name("tri_ptex")->DenseRange(0, 2);
BENCHMARK(BM_fill<CLASSIC_FLAT>)->Name("classic_flat")->DenseRange(0, 2);
BENCHMARK(BM_fill<CLASSIC_TEX>)->Name("classic_textured")->DenseRange(0, 2);
BENCHMARK(BM_setup<FLAT_Z>)->Name("tri_flat_z_setup")->Arg(0)->Arg(2)->Iterations(1);
BENCHMARK(BM_setup<GOURAUD_Z>)->Name("tri_gouraud_z_setup")->Arg(0)->Arg(2)->Iterations(1);
BENCHMARK(BM_setup<TEX_Z>)->Name("tri_tex_z_setup")->Arg(0)->Arg(2)->Iterations(1);
BENCHMARK(BM_setup<PTEX>)->Name("tri_ptex_setup")->Arg(0)->Arg(2)->Iterations(1);
BENCHMARK(BM_setup<CLASSIC_FLAT>)->Name("classic_flat_setup")->Arg(0)->Arg(2)->Iterations(1);
BENCHMARK(BM_setup<CLASSIC_TEX>)->Name("classic_textured_setup")->Arg(0)->Arg(2)->Iterations(1);

BENCHMARK_MAIN();
