/*
 * Supplies a six-part show whose pictures are computed gradients. The load hook creates the screen
 * and work images and hands them to the part state; a part's draw then fills the work image from
 * the time it is given, and the unload hook releases both images.
 */
#include "frame/placeholder_show.h"

#include <cstdint>

namespace {

// The run's own images: the frame loop points state.screen at the surface.
gtex placeholder_screen, placeholder_work;

bool placeholder_load(part_state& state)
{
    gtex_init_tables();
    placeholder_screen = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    placeholder_work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    state.screen = placeholder_screen;
    state.work = placeholder_work;
    return true;
}

void placeholder_unload(part_state&)
{
    gtex_release(placeholder_screen);
    gtex_release(placeholder_work);
}

// A gradient that scrolls one pixel per 1/64 s to the left, tinted per part.
template <uint32_t Tint>
void placeholder_draw(part_state& state, float t)
{
    // Whole pixels scrolled so far: t = 2.5 gives 160. Masking x + shift with 255 below makes the
    // red ramp repeat every 256 pixels.
    const int shift = static_cast<int>(t * 64.0f);
    uint32_t* p = state.work.pixels;
    for (int y = 0; y < state.work.height; ++y) {
        const uint32_t g = static_cast<uint32_t>((y * 255) / FRAME_HEIGHT) << 8;
        for (int x = 0; x < state.work.width; ++x)
            *p++ = (static_cast<uint32_t>((x + shift) & 255) << 16) | g | Tint;
    }
}

const part parts[] = {
    {"part one", 147.49, placeholder_draw<0x40>, part_entry::none, false},
    {"part two", 276.46, placeholder_draw<0x80>, part_entry::change_of_music, false},
    {"part three", PART_UNTIL_KEY, placeholder_draw<0xA0>, part_entry::end_of_show, false},
    {"part four", PART_UNTIL_KEY, placeholder_draw<0xC0>, part_entry::none, false},
    {"part five", PART_UNTIL_KEY, placeholder_draw<0xE0>, part_entry::none, false},
    {"part six", PART_UNTIL_KEY, placeholder_draw<0xFF>, part_entry::none, true},
};

// The 6 has to match the table above, because this count bounds the walks over the parts.
const show the_show = {parts, 6, placeholder_load, nullptr, nullptr, placeholder_unload};

} // namespace

const show& placeholder_show() { return the_show; }
