// demotool scene FILE [--render OUT.png] [--camera N] [--steps K]
// Loads a scene through the scene-loader registry, runs the show's preparation of it
// (camera N, none when the scene has no camera) and prints its debug dump; with
// --render, animates K steps and writes the 512 x 288 frame the scene draws as PNG.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "log/log.h"
#include "log/quiet.h"
#include "image/gtex.h"
#include "loaders/sceneloader_3ds.h"
#include "render/frame_setup.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

namespace {

const char* const usage = "scene FILE [--render OUT.png] [--camera N] [--steps K]";

bool parse_int(const char* text, int min, int* out)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > 1000000)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// 0x00RRGGBB pixels as an 8-bit RGB PNG.
bool write_png(const char* path, const uint32_t* pixels, int width, int height)
{
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                row[3 * x] = static_cast<png_byte>(src[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

// The renderer as the show sets it up for its 512 x 288 frame.
void renderer_setup()
{
    render_init_modes();
    render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT);
}

// The loader's own reason, " (REASON)", for the line on standard error (its
// critical line goes to standard output, quiet unless --verbose).
std::string critical_reason()
{
    const char* reason = log_last_critical();
    return *reason != '\0' ? std::string(" (") + reason + ")" : std::string();
}

int run(int argc, char** argv)
{
    const char* path = nullptr;
    const char* out_png = nullptr;
    int camera = 0, steps = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool has_value = i + 1 < argc;
        if (!std::strcmp(a, "--render") && has_value) {
            out_png = argv[++i];
        } else if (!std::strcmp(a, "--camera") && has_value) {
            if (!parse_int(argv[++i], 0, &camera))
                return demotool_usage_error("scene", std::string("--camera wants a whole number from 0, not '") +
                                                         argv[i] + "'");
        } else if (!std::strcmp(a, "--steps") && has_value) {
            if (!parse_int(argv[++i], 1, &steps))
                return demotool_usage_error("scene", std::string("--steps wants a whole number from 1, not '") +
                                                         argv[i] + "'");
        } else if (a[0] == '-' && a[1] != '\0') {
            return demotool_usage_error("scene", std::string("unknown or incomplete option '") + a + "'");
        } else if (path == nullptr) {
            path = a;
        } else {
            return demotool_usage_error("scene", "one scene file only");
        }
    }
    if (path == nullptr)
        return demotool_usage_error("scene", "missing FILE");

    // Meshes take their render slot when they are added: the mode table comes first.
    renderer_setup();
    vescene scene;
    // The loader's and the preparation's own debug lines only with --verbose
    // (the dump is among them); otherwise the dump alone, once prepared.
    log_quiet_scope quiet(demotool_verbose);
    log_clear_critical();
    if (!vescene_startup_load(&scene, path)) {
        // A name no loader takes gets the registry's line (on standard output
        // with --verbose, here otherwise); a loader's own failure gets this line
        // naming the file, with the loader's reason.
        std::fflush(stdout);
        if (sceneload_handles(path))
            std::fprintf(stderr, "demotool scene: %s: the scene did not load%s\n", path, critical_reason().c_str());
        else if (!demotool_verbose)
            std::fprintf(stderr, "demotool scene: %s\n", log_last_critical());
        return EXIT_BAD_INPUT;
    }
    if (!vescene_startup_prepare(&scene, scene.camera_count > 0 ? camera : -1)) {
        std::fflush(stdout);
        std::fprintf(stderr, "demotool scene: %s: no camera %i%s\n", path, camera, critical_reason().c_str());
        return EXIT_BAD_INPUT;
    }
    if (quiet.on) {
        quiet.end();
        scene.debug();
    }
    if (out_png == nullptr)
        return 0;

    if (scene.active_camera == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "demotool scene: %s: the scene has no camera to render with\n", path);
        return EXIT_BAD_INPUT;
    }
    for (int i = 0; i < steps; ++i)
        scene.animate();
    gtex frame = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    zbuffer_clear();
    scene.render(frame.pixels);
    bool ok = write_png(out_png, frame.pixels, frame.width, frame.height);
    gtex_release(frame);
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "demotool scene: cannot write %s\n", out_png);
        return EXIT_BAD_INPUT;
    }
    return 0;
}

demotool_register reg{{"scene", usage,
                       "Loads a scene through the scene-loader registry, prepares it as the show does\n"
                       "(camera N, default 0; none when the scene has no camera) and prints its debug dump.\n"
                       "--render OUT.png animates K steps (--steps, default 1) with camera N and writes the\n"
                       "512 x 288 frame.\n",
                       run}};

} // namespace
