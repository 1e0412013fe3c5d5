// A picture through the combiners and blurs, written as PNG: no window, no sound.
//
//   image_combine IN.png OUT.png
//
// The picture is stretched to a 512 x 288 frame (gtex_zoom), then four panels
// are made from it and written side by side as one 1024 x 576 PNG:
//   the frame as loaded          | a glow: shifted blur added to a soft blur
//   cross-fade to a gradient,    | a light sprite over the frame, levels
//   multiplied by a vignette     | folded around 128, a trail, noise
#include <velmar/image/blur.h>
#include <velmar/image/combine.h>
#include <velmar/image/gtex.h>
#include <velmar/image/zoom_blit.h>
#include <velmar/loaders/image_result.h>
#include <velmar/loaders/png.h>
#include <velmar/platform/ptc.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

gtex frame_image(uint32_t colour) { return gtex_create(FRAME_WIDTH, FRAME_HEIGHT, colour); }

// Panel p (0..3, row by row) of the 2 x 2 sheet.
void place(std::vector<uint32_t>& sheet, gtex panel, int p)
{
    const int x0 = (p % 2) * FRAME_WIDTH, y0 = (p / 2) * FRAME_HEIGHT;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            sheet[(y0 + y) * 2 * FRAME_WIDTH + x0 + x] = panel.pixels[y * FRAME_WIDTH + x] & 0xFFFFFF;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: image_combine IN.png OUT.png\n");
        return 2;
    }
    gtex_init_tables(); // the blurs address their rows through row_offset_512
    image_set_debug_output(nullptr);
    gtex picture{};
    if (!gtex_try_load_png(argv[1], &picture, 0, 0)) { // 0, 0: any size
        std::fprintf(stderr, "image_combine: %s: %s\n", argv[1], image_failure_reason());
        return 1;
    }
    gtex frame = frame_image(0);
    gtex_zoom(frame, picture, 0, 0, picture.width, picture.height);

    // A glow: a wide blur moved down and right, added to a soft blur of the frame.
    gtex glow = frame_image(0), soft = frame_image(0);
    gtex_blur_shifted(glow, frame, 4, 4, 24);
    gtex_blur_horizontal(soft, frame, 4);
    gtex_add(soft, glow);

    // Half way to a gradient, then darkened towards the edges.
    gtex gradient = frame_image(0), vignette = frame_image(0), faded = frame_image(0);
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const int dx = x - FRAME_WIDTH / 2, dy = (y - FRAME_HEIGHT / 2) * 16 / 9;
            const int v = 255 - (dx * dx + dy * dy) / 300;
            const uint32_t level = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            vignette.pixels[y * FRAME_WIDTH + x] = level * 0x010101;
            gradient.pixels[y * FRAME_WIDTH + x] = static_cast<uint32_t>(x / 2) << 16 | static_cast<uint32_t>(y);
        }
    gtex_copy(faded, frame);
    gtex_crossfade(faded, gradient, 128);
    gtex_multiply(faded, vignette);

    // A light sprite laid over the frame (alpha_over reads the top byte as alpha),
    // the levels folded, then a trail towards noise.
    gtex light = frame_image(0), noise = frame_image(0), mixed = frame_image(0);
    gtex_light_sprite(light, 0xFFE0A0);
    for (int i = 0; i < light.count; ++i)
        light.pixels[i] |= (light.pixels[i] & 0xFF) << 24; // brighter = more opaque
    gtex_copy(mixed, frame);
    gtex_alpha_over(mixed, light);
    gtex_level_difference(mixed, frame, 128);
    gtex_noise(noise, 64);
    gtex_trail(mixed, noise, 2);

    std::vector<uint32_t> sheet(4 * static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT);
    place(sheet, frame, 0);
    place(sheet, soft, 1);
    place(sheet, faded, 2);
    place(sheet, mixed, 3);
    for (gtex* img : {&picture, &frame, &glow, &soft, &gradient, &vignette, &faded, &light, &noise, &mixed})
        gtex_release(*img);
    try {
        ptc::write_png(argv[2], sheet.data(), 2 * FRAME_WIDTH, 2 * FRAME_HEIGHT);
    } catch (const ptc::DynamicError& e) {
        ptc::report(e.error_object());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", argv[2], 2 * FRAME_WIDTH, 2 * FRAME_HEIGHT);
    return 0;
}
