// Image operations on images that share pixels: every operation, on every
// instruction set the processor runs, for the same image as destination and
// source and for blocks that overlap by a few pixels or a row either way, gives
// the pixels of its plain pixel-by-pixel order (the references, or the literal
// loops below), or what its header says instead (the copies, as by memmove).
#include "image/blur.h"
#include "image/combine.h"
#include "image/distort.h"
#include "image/gtex.h"
#include "image/tunnel.h"
#include "image/zoom_blit.h"

#include "support/image_compare.h"
#include "support/image_isas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 512, H = 288, N = W * H;

using binary_op = std::function<void(gtex, gtex)>;

// Distortion as written: pixel k in order reads source pixel k plus the waves, clamped.
void distort_literal(gtex dst, gtex src, int mode, int amp)
{
    // The phases move before drawing, as they do in gtex_distort().
    wave_phase_a += 2;
    wave_phase_b -= 1;
    const int A = wave_phase_a, B = wave_phase_b;
    // Looks up entry (phase + i) mod 256, where the mask also wraps negative sums. For tables with
    // several columns per entry, stride is the row length and j the column, here 64 and the
    // amplitude.
    auto w = [](const int8_t* t, int phase, int i, int stride = 1, int j = 0) {
        return static_cast<int>(t[((phase + i) & 255) * stride + j]);
    };
    // The smaller count keeps reads inside a short source.
    const int last = std::min(dst.count, src.count) - 1;
    int k = 0;
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x, ++k) {
            int s = k;
            if (mode == 0)
                s += 512 * (w(wave_s8, A, x) + w(wave_s8, B, y) - 16) + w(wave_s8, B, x) + w(wave_c4, A, y);
            else if (mode == 1)
                s += 512 * (w(wave_s32, B, y) - w(wave_s32, A, x)) + w(wave_s32, B, x) + w(wave_c16, A, y);
            else
                s += 512 * (w(wave_sin_amp, A, x, 64, amp) + w(wave_sin_amp, B, y, 64, amp)) +
                     w(wave_sin_amp, B, x, 64, amp) + w(wave_cos_amp, A, y, 64, amp);
            // Reads src at the moment of writing, so where the images overlap a later pixel sees
            // the earlier results. Collecting the output in a separate buffer would define a
            // different order.
            dst.pixels[k] = src.pixels[std::clamp(s, 0, last)];
        }
}

// Blit as written: point (x + c, y + r) in row order, inside 0 < x < 512, 0 < y < 384 and the target.
void blit_literal(gtex dst, gtex src, int x, int y)
{
    for (int r = 0; r < src.height; ++r)
        for (int c = 0; c < src.width; ++c) {
            const int tx = x + c, ty = y + r;
            // The range test on ty must come before the table lookup it protects. Column 0 and row
            // 0 are never drawn: at x = -5 the first source column shown is 6, at tx = 1. At x =
            // 10, source columns from 502 on fall off the right side.
            if (tx > 0 && tx < 512 && ty > 0 && ty < ROW_OFFSET_512_ROWS && row_offset_512[ty] + tx < dst.count)
                dst.pixels[row_offset_512[ty] + tx] = src.pixels[r * src.width + c];
        }
}

// With fixed phases, so that the fast form and the literal loop see the same waves.
binary_op distort_with(int mode, int amp, bool literal)
{
    // Captures by value, because the returned function outlives the parameters. Both phases are
    // set on each call, so neither an earlier operation nor the order of runs can shift the waves.
    return [=](gtex d, gtex s) {
        wave_phase_a = 40;
        wave_phase_b = -13;
        if (literal)
            distort_literal(d, s, mode, amp);
        else
            gtex_distort(d, s, mode, amp);
    };
}

// plain defines the right answer, including what an overlap does to it; fast must match it on the
// tested layouts.
struct operation {
    std::string name;
    binary_op fast, plain;
};

std::vector<operation> operations()
{
    // memmove acts as if the source were first copied aside. A forward loop with the destination
    // one pixel ahead would instead spread source pixel 0 over the whole image.
    auto memmove_copy = [](gtex d, gtex s) { std::memmove(d.pixels, s.pixels, static_cast<size_t>(s.count) * 4); };
    return {
        {"crossfade", [](gtex d, gtex s) { gtex_crossfade(d, s, 77); }, [](gtex d, gtex s) { gtex_crossfade_scalar(d, s, 77); }},
        {"add", gtex_add, gtex_add_scalar},
        {"add_masked", gtex_add_masked, gtex_add_masked_scalar},
        {"alpha_over", gtex_alpha_over, gtex_alpha_over_scalar},
        {"multiply", gtex_multiply, gtex_multiply_scalar},
        {"level_difference 100", [](gtex d, gtex s) { gtex_level_difference(d, s, 100); },
         [](gtex d, gtex s) { gtex_level_difference_scalar(d, s, 100); }},
        {"level_difference -40", [](gtex d, gtex s) { gtex_level_difference(d, s, -40); },
         [](gtex d, gtex s) { gtex_level_difference_scalar(d, s, -40); }},
        {"trail 2", [](gtex d, gtex s) { gtex_trail(d, s, 2); }, [](gtex d, gtex s) { gtex_trail_scalar(d, s, 2); }},
        {"negate_rotated", gtex_negate_rotated, gtex_negate_rotated_scalar},
        {"blur_horizontal 5", [](gtex d, gtex s) { gtex_blur_horizontal(d, s, 5); },
         [](gtex d, gtex s) { gtex_blur_horizontal_reference(d, s, 5); }},
        {"blur_shifted", [](gtex d, gtex s) { gtex_blur_shifted(d, s, 3, 1, 4); },
         [](gtex d, gtex s) { gtex_blur_shifted_reference(d, s, 3, 1, 4); }},
        {"zoom enlarging", [](gtex d, gtex s) { gtex_zoom(d, s, 37, 21, 301, 190); },
         [](gtex d, gtex s) { gtex_zoom_reference(d, s, 37, 21, 301, 190); }},
        {"zoom doubling", [](gtex d, gtex s) { gtex_zoom(d, s, 100, 50, 356, 194); },
         [](gtex d, gtex s) { gtex_zoom_reference(d, s, 100, 50, 356, 194); }},
        {"zoom whole", [](gtex d, gtex s) { gtex_zoom(d, s, 0, 0, W, H); },
         [](gtex d, gtex s) { gtex_zoom_reference(d, s, 0, 0, W, H); }},
        {"blit", [](gtex d, gtex s) { gtex_blit(d, s, 10, 3); }, [](gtex d, gtex s) { blit_literal(d, s, 10, 3); }},
        {"blit up left", [](gtex d, gtex s) { gtex_blit(d, s, -5, -2); },
         [](gtex d, gtex s) { blit_literal(d, s, -5, -2); }},
        {"distort 0", distort_with(0, 0, false), distort_with(0, 0, true)},
        {"distort 1", distort_with(1, 0, false), distort_with(1, 0, true)},
        {"distort 2", distort_with(2, 40, false), distort_with(2, 40, true)},
        {"tunnel", [](gtex d, gtex s) { gtex_tunnel(d, s, 17, -9); },
         [](gtex d, gtex s) { gtex_tunnel_reference(d, s, 17, -9); }},
        {"copy", gtex_copy, memmove_copy},
        {"copy_from", [](gtex d, gtex s) { gtex_copy_from(d, s.pixels, s.count); }, memmove_copy},
        {"copy_keyed", gtex_copy_keyed,
         [](gtex d, gtex s) {
             // Index order matters here: with overlap, a pixel written earlier may be the one
             // tested and copied later.
             for (int i = 0; i < s.count; ++i)
                 if (s.pixels[i] != 0)
                     d.pixels[i] = s.pixels[i];
         }},
        {"copy_alpha", gtex_copy_alpha,
         [](gtex d, gtex s) {
             // Goes through alias on both sides, keeps the destination's low 24 bits and takes the
             // source's top byte.
             for (int i = 0; i < d.count; ++i)
                 d.alias[i] = (d.alias[i] & 0x00FFFFFFu) | (s.alias[i] & 0xFF000000u);
         }},
    };
}

// Where the two 512 x 288 images lie in one block of pixels.
struct layout {
    const char* name;
    // Offsets in pixels from the start of the block, for the first pixel of each image.
    int dst_at, src_at;
};

// With the destination ahead, a forward pass overwrites source pixels it has yet to read; with it
// behind, it overwrites those already read. Both directions are listed because a form that handles
// one can still fail on the other. The separate layout leaves a gap of 700 pixels between the
// images.
constexpr layout layouts[] = {
    {"separate images", 0, N + 700},
    {"the same image", 0, 0},
    {"destination 1 pixel ahead", 1, 0},
    {"destination 5 pixels ahead", 5, 0},
    {"destination a row and 3 pixels ahead", W + 3, 0},
    {"destination 1 pixel behind", 0, 1},
    {"destination 7 pixels behind", 0, 7},
    {"destination a row and 3 pixels behind", 0, W + 3},
};

std::vector<uint32_t> random_block(uint32_t seed)
{
    std::mt19937 rng(seed);
    // Room for two images and 1024 pixels more: the separate layout ends at 2 * N + 700. The size
    // is also 578 whole rows of 512, so the comparison by rows covers the block to its end.
    std::vector<uint32_t> p(2 * N + 1024);
    // Random, with zero pixels (keyed and masked copies skip them) and full-alpha ones.
    for (auto& v : p) {
        // About one pixel in eight is zero and one in eight has a top byte of 255.
        const uint32_t k = rng() % 8;
        v = k == 0 ? 0u : k == 1 ? (static_cast<uint32_t>(rng()) | 0xFF000000u) : static_cast<uint32_t>(rng());
    }
    return p;
}

// offset + N must stay within the block; nothing checks it here.
gtex at(std::vector<uint32_t>& block, int offset)
{
    uint32_t* p = block.data() + offset;
    return gtex{p, p, W, H, N, N * 4};
}

TEST(InPlace, EveryOperationGivesItsPlainOrderOnEveryInstructionSetForEveryAliasing)
{
    gtex_init_tables();
    gtex_init_tunnel_tables();
    isa_guard guard;
    const auto ops = operations();
    uint32_t seed = 1;
    for (const operation& op : ops)
        for (const layout& l : layouts) {
            // A new seed for each pair of operation and layout. start stays unchanged, and the
            // expected and tested runs work on copies of it.
            const std::vector<uint32_t> start = random_block(seed++);
            std::vector<uint32_t> expected = start;
            // Run once, outside the instruction set loop, so the different forms are held to one
            // and the same result.
            op.plain(at(expected, l.dst_at), at(expected, l.src_at));
            for (combine_isa isa : available_isas()) {
                ASSERT_TRUE(combine_use_isa(isa));
                std::vector<uint32_t> got = start;
                op.fast(at(got, l.dst_at), at(got, l.src_at));
                const std::string what = op.name + ", " + l.name + ", " + combine_isa_name(isa);
                // Compares the whole block, not just the destination, so changes to the source and
                // writes outside both images show too.
                EXPECT_TRUE(images_equal(got.data(), expected.data(), W, static_cast<int>(got.size()) / W, what))
                    << what;
            }
        }
}

} // namespace
