// demotool image FILE [--raw OUT] [--png OUT]: decode through the image-loader
// registry; print "WIDTH HEIGHT"; optionally write the pixels.
#include "command.h"
#include "image_output.h"

#include "loaders/image_registry.h"
#include "loaders/image_result.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* USAGE = "image FILE [--raw OUT] [--png OUT]";

int usage_error(const char* what) { return demotool_usage_error("image", what); }

// Compares the text after the last dot with each registered extension, so "a.b.png" is looked up
// as "png". A path without a dot matches nothing.
bool has_loader(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    for (const image_loader& l : image_loaders)
        if (dot && ext_equal(l.extension, dot + 1))
            return true;
    return false;
}

// Options are all parsed before any file is touched, so bad usage never leaves output behind. The
// size is printed first and the requested files are written after it.
int run(int argc, char** argv)
{
    const char* file = nullptr;
    const char* raw = nullptr;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (take_option(argc, argv, &i, "--raw", &value)) {
            if (!value)
                return usage_error("--raw needs a file name");
            raw = value;
        } else if (take_option(argc, argv, &i, "--png", &value)) {
            if (!value)
                return usage_error("--png needs a file name");
            png = value;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage_error("unknown option");
        } else if (file) {
            return usage_error("one FILE only");
        } else {
            file = argv[i];
        }
    }
    if (!file)
        return usage_error("missing FILE");

    // The decoders' progress lines would come before the size line.
    image_set_debug_output(nullptr);
    // Tested before loading, so that an unknown extension gets its message here and the load below
    // can leave its failures to the loader.
    if (!has_loader(file)) {
        std::fprintf(stderr, "%s: no image loader for this extension (JPG, TGA, PNG)\n", file);
        return EXIT_BAD_INPUT;
    }
    uint32_t* pixels = gtex_load_file(file);
    if (!pixels)
        return EXIT_BAD_INPUT; // the loader has said why
    // The load returns only the pixels; their size comes back through these globals and is copied
    // at once for both writers.
    const int w = loaded_width, h = loaded_height;
    std::printf("%d %d\n", w, h);
    // Flushed so that the size line is out before a writer reports an error on standard error.
    std::fflush(stdout);
    // Each write stands to the left of && ok, so a failed raw file does not stop the PNG from
    // being written, yet either failure still decides the exit code.
    bool ok = true;
    if (raw)
        ok = write_raw_pixels(raw, pixels, w, h) && ok;
    if (png)
        ok = write_rgba_png(png, pixels, w, h) && ok;
    std::free(pixels);
    return ok ? 0 : EXIT_BAD_INPUT;
}

demotool_register reg{{"image", USAGE,
                       "Decodes a JPG, TGA or PNG through the image-loader registry and prints WIDTH HEIGHT.\n"
                       "--raw OUT writes the pixels as they are in memory (B, G, R, top byte; no header),\n"
                       "--png OUT as an RGBA PNG.\n",
                       run}};

} // namespace
