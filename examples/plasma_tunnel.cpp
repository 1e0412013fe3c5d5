// A plasma and a tunnel cross-faded in a window, with music.
//
//   plasma_tunnel [MUSIC_FILE] [--headless] [--frames N]
//
// The frame loop every program on the library has: open the console, make the
// tables and images once, start the music and the demo clock, then per frame
// draw the 512 x 288 picture into `work`, present it into the locked surface,
// show it and read the keys. Escape quits. --headless runs without a window or
// sound on a virtual clock of 60 frames per second (for tests), --frames N
// stops after N frames.
#include <velmar/frame/demo_clock.h>
#include <velmar/frame/music_player.h>
#include <velmar/image/combine.h>
#include <velmar/image/gtex.h>
#include <velmar/image/plasma.h>
#include <velmar/image/tunnel.h>
#include <velmar/platform/ptc.h>
#include <velmar/platform/system.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct run_options {
    const char* music = nullptr;
    bool headless = false;
    long frames = 0; // 0: until escape
};

bool parse(int argc, char** argv, run_options& o)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            o.headless = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            o.frames = std::strtol(argv[++i], nullptr, 10);
        else if (argv[i][0] != '-' && !o.music)
            o.music = argv[i];
        else
            return false;
    }
    return o.frames >= 0;
}

// A 256 x 256 texture for the tunnel: rings of colour crossed by a checker.
gtex make_texture()
{
    gtex tex = gtex_create(256, 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t check = ((x ^ y) & 32) ? 0x303060 : 0x102040;
            const uint32_t ring = static_cast<uint32_t>((std::sin(y * 0.1f) + 1) * 100) << 16;
            tex.pixels[y * 256 + x] = check + ring;
        }
    return tex;
}

} // namespace

int main(int argc, char** argv)
{
    run_options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: plasma_tunnel [MUSIC_FILE] [--headless] [--frames N]\n");
        return 2;
    }
    ptc::console_options console_options;
    console_options.headless = o.headless;
    ptc::set_console_options(console_options);
    if (o.headless) {
        system_set_virtual_fps(60); // every frame advances the clock by exactly 1/60 s
        music_set_mute(true);
    }
    try {
        const ptc::format format{32, 0xFF0000, 0xFF00, 0xFF, 0};
        ptc::console console;
        console.open("plasma and tunnel", FRAME_WIDTH, SURFACE_HEIGHT, format);
        ptc::surface surface(FRAME_WIDTH, SURFACE_HEIGHT, format);

        // Tables and images, made once.
        gtex_init_tables();        // row tables: gtex_present and the tunnel need them
        gtex_init_tunnel_tables();
        std::vector<uint8_t> plasma_a(PLASMA_TABLE_SIZE), plasma_b(PLASMA_TABLE_SIZE);
        plasma_init_tables(plasma_a.data(), plasma_b.data());
        gtex work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
        gtex tunnel = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
        gtex texture = make_texture();

        // Music (a missing or bad file is said in one line and the run goes on),
        // then the clock: demo_time counts from here.
        music_player music;
        if (o.music && music_init(music) != 1)
            o.music = nullptr;
        if (o.music && music_load(music, o.music))
            music_play(music);
        timer_start();

        for (long frame = 0; o.frames == 0 || frame < o.frames; ++frame) {
            const float t = demo_time;
            gtex_plasma(work, plasma_a.data(), plasma_b.data(), t * 0.5f, 0);
            gtex_tunnel(tunnel, texture, static_cast<int>(-100 * t), static_cast<int>(50 * t));
            gtex_crossfade(work, tunnel, static_cast<int>((std::sin(t) + 1) * 127));

            // The surface's pixels are the screen while it is locked.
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
        std::printf("%d frames, %.2f s\n", static_cast<int>(frame_count), static_cast<double>(demo_time));
        music_free(music);
        for (gtex* img : {&work, &tunnel, &texture})
            gtex_release(*img);
        console.close();
    } catch (const ptc::DynamicError& e) {
        ptc::report(e.error_object());
        return 1;
    }
    return 0;
}
