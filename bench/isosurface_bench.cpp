// Metaballs per frame: update, polygonize and draw through vescene::render into a
// 512 x 288 frame, as a ratio to memset of one frame. Six spheres on a 40-cube grid,
// Gouraud-shaded and depth-tested, seen from 400 units.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "effects/isosurface.h"
#include "math/crand.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

namespace {

constexpr int BALLS = 6, GRID = 40;
constexpr float THRESHOLD = 30.0f, DT = 1.0f / 50.0f; // blobs of about 0.18 each, all within the mesh's room

struct bench_blobs {
    isosurface* iso; // kept for the whole run, like the scene that draws its mesh
    vescene s;
    std::vector<uint32_t> frame = std::vector<uint32_t>(bench::FRAME_PIXELS, 0);

    bench_blobs()
    {
        render_init(512, 288);
        render_init_modes();
        vector3d tl(1, 0.01f, 0), tr(511.99f, 0.01f, 0), br(511.99f, 287.99f, 0), bl(1, 287.99f, 0);
        render_set_screen_clip(&tl, &tr, &br, &bl);
        vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
        render_set_depth_clip(&near_p, &far_p);

        iso = new isosurface(BALLS, THRESHOLD);
        std::fflush(stdout);
        iso->set_gridsize(GRID);
        crand_seed(1); // the same wandering every run
        for (int b = 0; b < BALLS; ++b)
            iso->sphere_init(&iso->spheres[b]);
        for (int f = 0; f < 200; ++f) // spread out from the centre first
            iso->update(DT);
        iso->mesh->set_render_mode(RENDER_GOURAUD | RENDER_VERTEX_COLOR | RENDER_ZBUFFER);

        s.set_width(512);
        s.set_height(288);
        s.set_ambient(0.15f, 0.15f, 0.2f);
        s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);
        s.camera_head->eye.set(0, 60, 400);
        s.camera_head->fov = 50;
        s.set_camera(0);
        s.add_light("l", 0, 0, 0);
        s.light_tail->anim_position.set(100, 200, 300);
        for (float& c : s.light_tail->anim_color)
            c = 1.0f;
        s.mesh_head = s.mesh_tail = iso->mesh;
    }

    void draw()
    {
        zbuffer_clear();
        s.render(frame.data());
    }
};

bench_blobs& blobs()
{
    static bench_blobs* b = new bench_blobs(); // the scene never frees the mesh it only borrows
    return *b;
}

void BM_iso_frame(benchmark::State& state)
{
    bench_blobs& b = blobs();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] {
        b.iso->update(DT);
        b.iso->polygonize();
        b.draw();
    });
    state.counters["faces"] = b.iso->mesh->face_count;
    state.counters["full"] = b.iso->mesh_full;
}

void BM_iso_polygonize(benchmark::State& state)
{
    bench_blobs& b = blobs();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] { b.iso->polygonize(); });
    state.counters["faces"] = b.iso->mesh->face_count;
    state.counters["full"] = b.iso->mesh_full;
}

void BM_iso_render(benchmark::State& state)
{
    bench_blobs& b = blobs();
    b.iso->polygonize();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] { b.draw(); });
}

BENCHMARK(BM_iso_frame);
BENCHMARK(BM_iso_polygonize);
BENCHMARK(BM_iso_render);

} // namespace

BENCHMARK_MAIN();
