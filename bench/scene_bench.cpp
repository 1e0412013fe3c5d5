// vescene::animate + vescene::render of a lit torus of 5 000 triangles in mode 0x24
// (flat, depth-tested) into a 512 x 288 frame, as frames per second and as a ratio
// to memset of one frame. Then the show's own scene (data/3d/xtorins4.3ds through
// its camera, when data/ is in the working directory) over its whole animation,
// against memcpy of one frame.
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench_support.h"
#include "log/quiet.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/frame_setup.h"
#include "render/modes.h"
#include "scene/vescene.h"
#include "timeline/show.h"

namespace {

constexpr int RINGS = 50, SIDES = 50; // 2 x 50 x 50 = 5 000 triangles

struct bench_scene {
    vescene s;
    std::vector<uint32_t> frame = std::vector<uint32_t>(bench::FRAME_PIXELS, 0);

    bench_scene()
    {
        render_init(512, 288);
        render_init_modes();
        vector3d tl(1, 0.01f, 0), tr(511.99f, 0.01f, 0), br(511.99f, 287.99f, 0), bl(1, 287.99f, 0);
        render_set_screen_clip(&tl, &tr, &br, &bl);
        vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
        render_set_depth_clip(&near_p, &far_p);

        s.set_width(512);
        s.set_height(288);
        s.set_render_mode(0x24);
        s.set_ambient(0.2f, 0.2f, 0.25f);
        s.add_mesh("torus");
        scene_mesh* m = s.mesh_tail;
        m->alloc_vertices(RINGS * SIDES);
        for (int i = 0; i < RINGS; ++i)
            for (int j = 0; j < SIDES; ++j) {
                float a = 6.2831853f * i / RINGS, b = 6.2831853f * j / SIDES;
                // The tube radius is 25 around a ring of 60, so r runs from 35 to 85. The last
                // ring, i = 49, stops one step short of a full turn, which leaves no duplicate
                // vertices at the seam.
                float r = 60 + 25 * std::cos(b);
                m->add_vertex(r * std::cos(a), 25 * std::sin(b), r * std::sin(a));
            }
        m->alloc_faces(2 * RINGS * SIDES);
        for (int i = 0; i < RINGS; ++i)
            for (int j = 0; j < SIDES; ++j) {
                auto v = [](int ii, int jj) {
                    // The modulo closes the torus: v(49, 50) gives 49 * 50 + 0 = 2450 and v(50,
                    // 50) gives 0. The highest index is 2499, well within unsigned short.
                    return static_cast<unsigned short>((ii % RINGS) * SIDES + jj % SIDES);
                };
                // Both triangles of a quad share the diagonal from v(i, j) to v(i + 1, j + 1) and
                // run the same way round, so their normals agree.
                m->add_face(v(i, j), v(i + 1, j), v(i + 1, j + 1), 0);
                m->add_face(v(i, j), v(i + 1, j + 1), v(i, j + 1), 0);
            }
        s.add_material("m");
        s.material_tail->set_ambient(200, 180, 160);
        s.material_tail->set_diffuse(220, 200, 180);
        s.material_tail->set_transparency(0);
        m->material = s.material_tail;
        s.add_light("l", 0, 0, 0);
        s.add_camera("cam", 0, 0, 0, 0, 0, 0, 0, 0);

        // Camera swinging round the torus, a fixed target, a light with a colour.
        s.add_node(NODE_CAMERA, NODE_NO_PARENT);
        // Taken before the next add_node, because current_node is read again for each later node.
        vekey_node* cam = s.current_node;
        cam->camera = s.camera_head;
        cam->alloc_keys(3, KEY_POS);
        // The keys at 0, 50 and 100 span the range that end_frame closes. The camera is about 251,
        // 228 and 251 units from the origin, outside the torus's outer radius of 85.
        cam->add_key_pos(0, 0, 120, 220, 0, 0, 0, 0, 0);
        cam->add_key_pos(50, 220, 60, 0, 0, 0, 0, 0, 0);
        cam->add_key_pos(100, 0, 120, -220, 0, 0, 0, 0, 0);
        cam->alloc_keys(1, KEY_FOV);
        cam->add_key_fov(0, 60, 0, 0, 0, 0, 0);
        s.add_node(NODE_CAMERA_TARGET, NODE_NO_PARENT);
        s.current_node->camera = s.camera_head;
        s.add_node(NODE_LIGHT, NODE_NO_PARENT);
        vekey_node* light = s.current_node;
        light->light = s.light_head;
        light->alloc_keys(1, KEY_POS);
        light->add_key_pos(0, 100, 200, 100, 0, 0, 0, 0, 0);
        light->alloc_keys(1, KEY_COLOR);
        light->add_key_color(0, 1, 1, 1, 0, 0, 0, 0, 0);
        s.end_frame = 100;
        std::fflush(stdout);
        s.calc_normals();
        s.init_tracks(nullptr);
        s.set_camera(0);
        // Poses the scene once, since BM_scene_render draws without calling animate itself.
        s.animate();
    }

    void frame_step()
    {
        // Depths left from the previous frame would otherwise hide parts of this one.
        zbuffer_clear();
        s.animate();
        s.render(frame.data());
    }
};

bench_scene& scene()
{
    // Built on the first call, which each benchmark makes before its timed loop, then shared, so
    // scene state carries over between benchmarks.
    static bench_scene b;
    return b;
}

void BM_scene_animate_render(benchmark::State& state)
{
    bench_scene& b = scene();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] { b.frame_step(); });
    // Must follow run_ratio, whose "us" counter it reads: 500 us gives 2000 fps.
    state.counters["fps"] = 1e6 / state.counters["us"];
}

void BM_scene_animate(benchmark::State& state)
{
    bench_scene& b = scene();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] { b.s.animate(); });
}

void BM_scene_render(benchmark::State& state)
{
    bench_scene& b = scene();
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [&] {
        zbuffer_clear();
        b.s.render(b.frame.data());
    });
}

// The show's scene as the show draws it: a cleared depth buffer, one step of the
// animation and the render, frame after frame through the loop.
struct show_scene {
    vescene s;
    bool loaded = false;
    std::vector<uint32_t> frame = std::vector<uint32_t>(bench::FRAME_PIXELS, 0);

    show_scene()
    {
        if (!std::filesystem::exists(SHOW_SCENE_FILE))
            return;
        render_init_modes();
        log_quiet_scope quiet(false);
        loaded = vescene_startup(&s, SHOW_SCENE_FILE, SHOW_SCENE_CAMERA);
        render_setup_frame(512, 288);
    }
};

void BM_show_scene(benchmark::State& state)
{
    static show_scene b;
    if (!b.loaded) {
        state.SkipWithError("the show's scene is not in data/ under the working directory");
        return;
    }
    render_setup_frame(512, 288);
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] {
        zbuffer_clear();
        b.s.animate();
        b.s.render(b.frame.data());
    });
}

BENCHMARK(BM_scene_animate_render);
BENCHMARK(BM_scene_animate);
BENCHMARK(BM_scene_render);
BENCHMARK(BM_show_scene)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
