// A 3D Studio scene viewer: the scene's own camera and animation, drawn by the
// depth-buffered rasterizer.
//
//   scene_view FILE.3ds [--headless] [--frames N]
//
// Left and Right choose the camera; the bar at the bottom is the keyframe time
// line (a tick per position key, the cursor at the shown frame): hold the left
// mouse button on it to scrub. Escape quits.
#include <velmar/image/gtex.h>
#include <velmar/platform/ptc.h>
#include <velmar/platform/ptc_mouse.h>
#include <velmar/render/clip.h>
#include <velmar/render/context.h>
#include <velmar/render/frame_setup.h>
#include <velmar/render/modes.h>
#include <velmar/scene/vescene.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int BAR_TOP = 272, BAR_BOTTOM = 284; // rows of the time line in the frame

// The renderer for a 512 x 288 frame: depth buffer, screen window and near plane.
void renderer_setup()
{
    render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT);
}

int frame_x(const vescene& s, float frame)
{
    const int span = std::max(1, s.end_frame - s.start_frame);
    return std::clamp(static_cast<int>((frame - s.start_frame) * 511 / span), 0, 511);
}

void fill_column(gtex work, int x, int top, int bottom, uint32_t colour)
{
    for (int y = top; y < bottom; ++y) work.pixels[y * work.width + x] = colour;
}

// A tick for every position key of the node and its children.
void draw_keys(gtex work, const vescene& s, const vekey_node* node)
{
    for (; node; node = node->next) {
        for (int k = 0; k < node->pos_count; ++k)
            fill_column(work, frame_x(s, node->pos_keys[k].frame), BAR_TOP + 2, BAR_BOTTOM - 2, 0xE0C040);
        draw_keys(work, s, node->first_child);
    }
}

void draw_time_line(gtex work, const vescene& s, float shown)
{
    for (int x = 0; x < work.width; ++x)
        fill_column(work, x, BAR_TOP, BAR_BOTTOM, 0x303040);
    draw_keys(work, s, s.first_root);
    fill_column(work, frame_x(s, shown), BAR_TOP - 2, BAR_BOTTOM + 2, 0xFFFFFF);
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    bool headless = false;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (!path && argv[i][0] != '-')
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (!path) {
        std::fprintf(stderr, "usage: scene_view FILE.3ds [--headless] [--frames N]\n");
        return 2;
    }

    // The mode table is read when meshes are added: the renderer comes first.
    renderer_setup();
    vescene scene;
    if (!vescene_startup_load(&scene, path)) {
        std::fprintf(stderr, "scene_view: %s: the scene did not load\n", path);
        return 1;
    }
    scene.use_lights = 1;
    scene.use_materials = 1;
    scene.prepare_materials();
    scene.calc_normals();
    scene.init_tracks(nullptr);
    if (scene.camera_count == 0 || !scene.set_camera(0)) {
        std::fprintf(stderr, "scene_view: %s: the scene has no camera\n", path);
        return 1;
    }
    std::printf("%s: %d meshes, %d cameras, frames %d..%d\n", path, scene.mesh_count, scene.camera_count,
                scene.start_frame, scene.end_frame);

    ptc::console_options options;
    options.headless = headless;
    ptc::set_console_options(options);
    try {
        const ptc::format format{32, 0xFF0000, 0xFF00, 0xFF, 0};
        ptc::console console;
        console.open("scene view", FRAME_WIDTH, SURFACE_HEIGHT, format);
        ptc::surface surface(FRAME_WIDTH, SURFACE_HEIGHT, format);
        gtex_init_tables();
        gtex work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);

        for (long n = 0; frames == 0 || n < frames; ++n) {
            bool quit = false;
            while (console.key()) {
                const int code = console.read().code;
                const int step = code == ptc::KEY_RIGHT ? 1 : code == ptc::KEY_LEFT ? -1 : 0;
                if (step != 0)
                    scene.set_camera((scene.active_camera_index + step + scene.camera_count) % scene.camera_count);
                quit |= code == ptc::KEY_ESCAPE;
            }
            if (quit)
                break;
            // Scrubbing: the frame under the pointer replaces the playing one.
            const ptc::mouse_state m = ptc::mouse(console);
            const int row = m.y - SURFACE_FRAME_OFFSET / FRAME_WIDTH;
            if (m.inside && m.left && row >= BAR_TOP - 8 && row < BAR_BOTTOM + 4)
                scene.frame = scene.start_frame + m.x * (scene.end_frame - scene.start_frame) / 511.0f;

            const float shown = scene.frame;
            gtex_fill(work, 0);
            zbuffer_clear();
            scene.animate(); // evaluates the tracks at scene.frame, then steps two keyframes on
            scene.render(work.pixels);
            draw_time_line(work, scene, shown);

            auto* pixels = static_cast<uint32_t*>(surface.lock());
            const int count = FRAME_WIDTH * SURFACE_HEIGHT;
            gtex_present(gtex{pixels, pixels, FRAME_WIDTH, SURFACE_HEIGHT, count, count * 4}, work);
            surface.unlock();
            surface.copy(console);
            console.update();
        }
        gtex_release(work);
        console.close();
    } catch (const ptc::DynamicError& e) {
        ptc::report(e.error_object());
        return 1;
    }
    return 0;
}
