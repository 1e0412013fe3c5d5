// demotool sheet OUT.png PICTURE... [--columns N]: a contact sheet of moments of
// the show. Each picture (a PNG, such as the demo's --dump-at images) is
// halved; a 512 x 384 console image is cut to its 512 x 288 picture rows first.
// The tiles, all of one size, go left to right, top to bottom, 4 pixels apart
// on black.
#include "command.h"
#include "image_output.h"

#include "image/gtex.h"
#include "loaders/image_result.h"
#include "loaders/png.h"
#include "platform/ptc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE = "sheet OUT.png PICTURE... [--columns N]";
constexpr int GAP = 4;
// The picture rows sit in the middle of the console image: 48 rows above, 288 of picture and 48
// below make 384.
constexpr int CONSOLE_WIDTH = 512, CONSOLE_HEIGHT = 384, PICTURE_TOP = 48, PICTURE_HEIGHT = 288;

// The picture halved by averaging each 2 x 2 block (rows from `top`, `rows` of them).
std::vector<uint32_t> halve(const gtex& in, int top, int rows, int& w, int& h)
{
    // Integer division drops an odd last column or row, so a width of 5 gives 2, and a width of 1
    // gives 0, which run refuses.
    w = in.width / 2;
    h = rows / 2;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // a and b are the two source rows of one output row: with top 48, y = 3 reads rows 54 and
        // 55.
        const uint32_t* a = in.pixels + static_cast<size_t>(top + 2 * y) * in.width;
        const uint32_t* b = a + in.width;
        for (int x = 0; x < w; ++x) {
            const uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            uint32_t v = 0;
            // Each colour byte is summed on its own so that no carry reaches its neighbour. The
            // loop stops before bit 24, so the top byte of the result stays 0.
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sum = ((p[0] >> shift) & 255) + ((p[1] >> shift) & 255) + ((p[2] >> shift) & 255) +
                                     ((p[3] >> shift) & 255);
                // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4 gives 11.
                v |= ((sum + 2) / 4) << shift;
            }
            out[static_cast<size_t>(y) * w + x] = v;
        }
    }
    return out;
}

// Every picture is loaded, halved and checked before the sheet is allocated, so one bad picture
// ends the run with no output written.
int run(int argc, char** argv)
{
    const char* out = nullptr;
    std::vector<const char*> pictures;
    int columns = 4;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (take_option(argc, argv, &i, "--columns", &value)) {
            char* end = nullptr;
            errno = 0;
            const long n = value != nullptr ? std::strtol(value, &end, 10) : 0;
            // The null test comes first because end is set only when strtol has run. An empty
            // value parses as 0 and is refused by n < 1.
            if (value == nullptr || errno != 0 || *end != '\0' || n < 1 || n > 64)
                return demotool_usage_error("sheet", "--columns wants a whole number from 1 to 64");
            columns = static_cast<int>(n);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return demotool_usage_error("sheet", std::string("unknown option '") + argv[i] + "'");
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            pictures.push_back(argv[i]);
        }
    }
    if (out == nullptr)
        return demotool_usage_error("sheet", "missing OUT.png");
    if (pictures.empty())
        return demotool_usage_error("sheet", "missing PICTURE");

    if (!demotool_verbose)
        image_set_debug_output(nullptr);
    std::vector<std::vector<uint32_t>> tiles;
    int tile_w = 0, tile_h = 0;
    for (const char* path : pictures) {
        gtex in{};
        if (!gtex_try_load_png(path, &in, 0, 0)) {
            std::fprintf(stderr, "demotool sheet: %s: %s\n", path, image_failure_reason());
            return EXIT_BAD_INPUT;
        }
        // Only this exact size is cut; a picture of another size is halved whole.
        const bool console = in.width == CONSOLE_WIDTH && in.height == CONSOLE_HEIGHT;
        int w = 0, h = 0;
        tiles.push_back(halve(in, console ? PICTURE_TOP : 0, console ? PICTURE_HEIGHT : in.height, w, h));
        gtex_release(in);
        // The first tile sets the size for the rest. Sizes are compared after halving, so a 512 x
        // 384 console image and a 512 x 288 picture can share a sheet: both become 256 x 144.
        if (tiles.size() == 1) {
            tile_w = w;
            tile_h = h;
        } else if (w != tile_w || h != tile_h) {
            std::fprintf(stderr, "demotool sheet: %s: the picture is not the size of the first one\n", path);
            return EXIT_BAD_INPUT;
        }
        if (w == 0 || h == 0) {
            std::fprintf(stderr, "demotool sheet: %s: the picture is too small to halve\n", path);
            return EXIT_BAD_INPUT;
        }
    }
    const int n = static_cast<int>(tiles.size());
    // Fewer pictures than columns make a narrower sheet. At least one picture is certain by now,
    // so cols is never 0 in the divisions below.
    const int cols = n < columns ? n : columns;
    // Rounds up so that a part-filled last row counts: 10 tiles in 4 columns give 13 / 4 = 3 rows.
    const int rows = (n + cols - 1) / cols;
    // Gaps lie only between tiles, with no outer border: 4 columns of 256 give 1024 + 12 = 1036
    // pixels.
    const int sheet_w = cols * tile_w + (cols - 1) * GAP, sheet_h = rows * tile_h + (rows - 1) * GAP;
    // The zero fill is what makes the gaps and the unused cells of the last row black.
    std::vector<uint32_t> sheet(static_cast<size_t>(sheet_w) * sheet_h, 0);
    for (int i = 0; i < n; ++i) {
        // With 4 columns of 256 x 144 tiles, tile 5 is in column 1 of row 1 and starts at (260,
        // 148).
        const int x0 = (i % cols) * (tile_w + GAP), y0 = (i / cols) * (tile_h + GAP);
        for (int y = 0; y < tile_h; ++y)
            for (int x = 0; x < tile_w; ++x)
                sheet[static_cast<size_t>(y0 + y) * sheet_w + x0 + x] = tiles[i][static_cast<size_t>(y) * tile_w + x];
    }
    // The writer reports failure by throwing, which is turned here into a message and an exit code
    // like the other errors.
    try {
        ptc::write_png(out, sheet.data(), sheet_w, sheet_h);
    } catch (const ptc::DynamicError& e) {
        std::fprintf(stderr, "demotool sheet: %s\n", e.error_object().message.c_str());
        return EXIT_BAD_INPUT;
    }
    return 0;
}

demotool_register reg{{"sheet", USAGE,
                       "Makes a contact sheet of PNG pictures (the demo's --dump-at images): each is halved,\n"
                       "a 512 x 384 console image cut to its 512 x 288 picture first, and the tiles are laid\n"
                       "out --columns to a row (default 4), 4 pixels apart on black, into OUT.png.\n",
                       run}};

} // namespace
