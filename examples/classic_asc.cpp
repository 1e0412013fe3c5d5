// The classic object pipeline: an ASC mesh turned, lit, sorted back to front
// and drawn with each of its drawers in turn, one second each.
//
//   classic_asc FILE.asc [--headless] [--frames N]
//
// Per frame: matrices (object_rotate_matrices and mat4_translate), the
// transform into work_vertices, a depth sort, the projection to the screen,
// then one drawer over the painter's order. Escape quits.
#include <velmar/classic/asc_loader.h>
#include <velmar/classic/line_aa.h>
#include <velmar/classic/mat4.h>
#include <velmar/classic/object_draw.h>
#include <velmar/classic/object_sort.h>
#include <velmar/classic/object_transform.h>
#include <velmar/frame/demo_clock.h>
#include <velmar/image/gtex.h>
#include <velmar/image/zoom_blit.h>
#include <velmar/platform/ptc.h>
#include <velmar/platform/system.h>

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

namespace {

object3d object; // about half a megabyte: static storage, never the stack

const char* const drawer_names[] = {"wire", "anti-aliased wire", "flat", "textured", "dots", "sprites"};
constexpr int DRAWERS = 6;

void draw(int drawer, gtex work, gtex texture, gtex sprite)
{
    switch (drawer) {
    case 0: object_draw_wire(work.pixels, object); break;
    case 1: object_draw_wire_aa(work.pixels, object); break;
    case 2: object_draw_flat(work.pixels, object, 0); break;
    case 3: object_draw_textured(work.pixels, object, texture.pixels); break;
    case 4: object_draw_dots(work.pixels, object); break;
    default: object_draw_sprites(work, sprite, object); break;
    }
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
        std::fprintf(stderr, "usage: classic_asc FILE.asc [--headless] [--frames N]\n");
        return 2;
    }
    object.has_uv = 1; // read U and V: the textured drawer needs them
    object.has_camera = 0;
    if (!object_load_asc(path, object)) {
        std::fprintf(stderr, "classic_asc: %s\n", object_load_error());
        return 1;
    }
    const int32_t white[3] = {255, 255, 255}, orange[3] = {255, 160, 40};
    std::memcpy(object.wire_colour, white, sizeof white);
    std::memcpy(object.fill_colour, orange, sizeof orange);
    std::memcpy(object.dot_colour, white, sizeof white);
    object.fill_lit = 1; // flat faces shaded by the light, dots too
    object.dot_lit = 1;
    object_set_light(object, 0, 0, 0, 1, -1, 2);
    std::printf("%s: %d vertices, %d faces\n", object.name, object.vertex_count, object.face_count);

    ptc::console_options options;
    options.headless = headless;
    ptc::set_console_options(options);
    if (headless)
        system_set_virtual_fps(60);
    try {
        const ptc::format format{32, 0xFF0000, 0xFF00, 0xFF, 0};
        ptc::console console;
        console.open("classic objects", FRAME_WIDTH, SURFACE_HEIGHT, format);
        ptc::surface surface(FRAME_WIDTH, SURFACE_HEIGHT, format);
        gtex_init_tables(); // the drawers address rows through row_offset_512
        gtex work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
        gtex texture = gtex_create(256, 256, 0);
        for (int i = 0; i < 256 * 256; ++i)
            texture.pixels[i] = ((i ^ (i >> 8)) & 16) ? 0xC08040 : 0x402010;
        gtex sprite = gtex_create(16, 16, 0);
        gtex_light_sprite(sprite, 0x4080FF);
        timer_start();

        int shown = -1;
        for (long n = 0; frames == 0 || n < frames; ++n) {
            const float t = demo_time;
            const int drawer = static_cast<int>(t) % DRAWERS;
            if (drawer != shown)
                std::printf("drawer: %s\n", drawer_names[shown = drawer]);

            mat4_identity(object.vertex_matrix);
            mat4_identity(object.normal_matrix);
            object_rotate_matrices(object, t * 0.7f, t, t * 0.3f);
            mat4_translate(object.vertex_matrix, 0, 0, -260); // in front of the eye: depths are negative
            object_transform(object);
            if (drawer == 5)
                object_sort_points(object); // the sprites go per vertex
            else
                object_sort_faces(object);
            object_project(object, FRAME_WIDTH / 2, FRAME_HEIGHT / 2);
            gtex_fill(work, 0);
            draw(drawer, work, texture, sprite);

            auto* pixels = static_cast<uint32_t*>(surface.lock());
            const int count = FRAME_WIDTH * SURFACE_HEIGHT;
            gtex_present(gtex{pixels, pixels, FRAME_WIDTH, SURFACE_HEIGHT, count, count * 4}, work);
            surface.unlock();
            surface.copy(console);
            console.update();
            timer_update();
            bool quit = false;
            while (console.key())
                quit |= console.read().code == ptc::KEY_ESCAPE;
            if (quit)
                break;
        }
        for (gtex* img : {&work, &texture, &sprite})
            gtex_release(*img);
        console.close();
    } catch (const ptc::DynamicError& e) {
        ptc::report(e.error_object());
        return 1;
    }
    return 0;
}
