/*
 * Checks the image-combining operations three ways: against fixed pixel values, against their
 * scalar twins on generated images, and, for the fused trail passes, against the separate
 * operations they stand for. Buffers are plain vectors wrapped by view(), and the generators
 * repeat exactly for a given seed, so both sides of a comparison start from identical pixels.
 * Several tests select an instruction set with combine_use_isa() and repeat their whole body on
 * it; the others run on whichever set is active. Sources are compared as well as destinations,
 * because gtex_trail writes to both of its images.
 */
#include "image/combine.h"
#include "math/crand.h"

#include "support/image_compare.h"
#include "support/image_isas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// An image over caller-owned pixels (pixels and alias the same unless said).
gtex view(std::vector<uint32_t>& p, int width)
{
    // The division rounds down, so width must divide the vector's size or the last pixels fall
    // outside the view. The view holds raw pointers into p, so p must outlive it and must not be
    // resized meanwhile.
    const int h = static_cast<int>(p.size()) / width;
    return gtex{p.data(), p.data(), width, h, width * h, width * h * 4};
}

// The same n and seed give the same pixels on each call. TrailAddEqualsTrailThenAdd relies on this
// to rebuild a source after the operations have run.
std::vector<uint32_t> random_pixels(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(n);
    // Mostly random, with the extremes that saturate and zero pixels that masks skip.
    for (auto& v : p) {
        // Three of the sixteen values of k pick a special pixel, so about one pixel in sixteen is
        // zero. 0xFFFFFFFF and 0x00FFFFFF differ only in the top byte, which the operations treat
        // differently from the colours.
        const uint32_t k = rng() % 16;
        v = k == 0 ? 0u : k == 1 ? 0xFFFFFFFFu : k == 2 ? 0x00FFFFFFu : static_cast<uint32_t>(rng());
    }
    return p;
}

// Mostly black, with runs of random pixels (of 1 to 40) here and there: the layers
// the fused trail passes skip through.
std::vector<uint32_t> sparse_pixels(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(n, 0);
    // Both loops advance the same i: the inner one fills a run and leaves i at its end, then the
    // outer step skips 1 to 300 black pixels. With i at 10 and a draw of 4, e is 15, pixels 10 to
    // 14 are filled, and the next run starts somewhere from 16 to 315.
    for (size_t i = rng() % 64; i < n; i += 1 + rng() % 300)
        for (size_t e = std::min(n, i + 1 + rng() % 40); i < e; ++i)
            p[i] = static_cast<uint32_t>(rng());
    return p;
}

using binary_op = std::function<void(gtex, gtex)>;

// fast goes through the instruction set chosen by combine_use_isa(), while scalar is the reference
// it has to match bit for bit. Both have the same signature, so operations with an extra argument
// are wrapped in lambdas.
struct op_pair {
    std::string name;
    binary_op fast, scalar;
};

std::vector<op_pair> all_ops()
{
    std::vector<op_pair> ops = {
        {"add", gtex_add, gtex_add_scalar},
        {"add_masked", gtex_add_masked, gtex_add_masked_scalar},
        {"alpha_over", gtex_alpha_over, gtex_alpha_over_scalar},
        {"multiply", gtex_multiply, gtex_multiply_scalar},
        {"negate_rotated", gtex_negate_rotated, gtex_negate_rotated_scalar},
    };
    // Levels outside 0 to 255 are here because crossfade uses them modulo 256: PixelCases has 256
    // acting as 0 and -1 as 255. The lambdas capture level by value, since they are called long
    // after the loop variable is gone.
    for (int level : {0, 1, 127, 128, 200, 255, 256, 300, -1, -200})
        ops.push_back({"crossfade " + std::to_string(level),
                       [level](gtex d, gtex s) { gtex_crossfade(d, s, level); },
                       [level](gtex d, gtex s) { gtex_crossfade_scalar(d, s, level); }});
    // This level does not wrap, so the list goes past 255 on both sides, around twice 255, and to
    // the ends of the int32_t range, where narrower vector arithmetic could part from the scalar
    // result.
    for (int level : {0, 1, 100, 178, 255, 256, 400, 509, 510, 511, 100000, -1, -25, -254, -255, -256, -100000,
                      INT32_MIN, INT32_MAX})
        ops.push_back({"level_difference " + std::to_string(level),
                       [level](gtex d, gtex s) { gtex_level_difference(d, s, level); },
                       [level](gtex d, gtex s) { gtex_level_difference_scalar(d, s, level); }});
    // Counts below zero and beyond 8 are included because a shift instruction and a loop of
    // halvings can treat them differently; TrailClosedFormEqualsRepeatedHalving shows that nothing
    // changes after 8.
    for (int n : {-3, 0, 1, 2, 3, 7, 8, 9, 16, 40})
        ops.push_back({"trail " + std::to_string(n), [n](gtex d, gtex s) { gtex_trail(d, s, n); },
                       [n](gtex d, gtex s) { gtex_trail_scalar(d, s, n); }});
    return ops;
}

// One pixel pair through every form of one operation: (name, d, s, expected d).
struct pixel_case {
    const char* name;
    uint32_t d, s, expected;
    // Called with the destination first and the source second; only the destination is compared
    // with expected.
    std::function<void(gtex, gtex)> op;
};

TEST(Combine, PixelCases)
{
    // The constants pin down the rounding. Products are shifted right by 8, not divided by 255, so
    // 255 times 255 gives 65025 >> 8 = 254. In alpha_over, a destination of 1 under a black source
    // with alpha 1 gives 1 + (-1 >> 8) = 0. Trail 2 takes 0 to 127 to 191 (0xBF) against 255 and
    // keeps the source's top byte. negate_rotated inverts 0x11223344 to 0xEEDDCCBB, then rotates
    // it right by one byte to 0xBBEEDDCC.
    const std::vector<pixel_case> cases = {
        {"crossfade 0 darkens the destination a step", 0x00FF8040, 0x00FFFFFF, 0x00FE7F3F,
         [](gtex d, gtex s) { gtex_crossfade(d, s, 0); }},
        {"crossfade 256 acts as 0", 0x00FF8040, 0x00FFFFFF, 0x00FE7F3F, [](gtex d, gtex s) { gtex_crossfade(d, s, 256); }},
        {"crossfade 255 is one step under the source", 0x00FFFFFF, 0xAA10FF80, 0x000FFE7F,
         [](gtex d, gtex s) { gtex_crossfade(d, s, 255); }},
        {"crossfade -1 is level 255", 0x00000000, 0x00FFFFFF, 0x00FEFEFE, [](gtex d, gtex s) { gtex_crossfade(d, s, -1); }},
        {"crossfade 128 mixes", 0xFF000000, 0x00FF00FF, 0x007F007F, [](gtex d, gtex s) { gtex_crossfade(d, s, 128); }},
        {"add saturates all four bytes", 0x80808080, 0x80808080, 0xFFFFFFFF, gtex_add},
        {"add below saturation", 0x01020304, 0x10203040, 0x11223344, gtex_add},
        {"add_masked skips a zero source", 0xAB123456, 0x00000000, 0xAB123456, gtex_add_masked},
        {"add_masked top-byte-only source writes with top byte 0", 0xAB123456, 0x01000000, 0x00123456, gtex_add_masked},
        {"add_masked clamps colours", 0x00F0F0F0, 0x00202020, 0x00FFFFFF, gtex_add_masked},
        {"alpha_over with alpha 0 keeps colours, clears top", 0x7F123456, 0x00FFFFFF, 0x00123456, gtex_alpha_over},
        {"alpha_over full alpha over white gives the source", 0x00FFFFFF, 0xFF000000, 0x00000000, gtex_alpha_over},
        {"alpha_over rounds toward minus infinity", 0x00000001, 0x01000000, 0x00000000, gtex_alpha_over},
        {"alpha_over upward", 0x00000000, 0x80FF0000, 0x007F0000, gtex_alpha_over},
        {"multiply 255 by 255 gives 254", 0xFFFFFFFF, 0xFFFFFFFF, 0x00FEFEFE, gtex_multiply},
        {"multiply by 128 halves", 0x00804020, 0x00808080, 0x00402010, gtex_multiply},
        {"level_difference 255 turns black white", 0x12000000, 0x00000000, 0x12FFFFFF,
         [](gtex d, gtex s) { gtex_level_difference(d, s, 255); }},
        {"level_difference 255 turns white black", 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
         [](gtex d, gtex s) { gtex_level_difference(d, s, 255); }},
        {"level_difference same image gives |c - level|", 0x00C86432, 0x00C86432, 0x00640032,
         [](gtex d, gtex s) { gtex_level_difference(d, s, 100); }},
        {"level_difference negative brightens by its size", 0x00FA0A00, 0x00FA0A00, 0x00FF2319,
         [](gtex d, gtex s) { gtex_level_difference(d, s, -25); }},
        {"level_difference above 255 is not limited", 0x00000000, 0x00FF8000, 0x000180FF,
         [](gtex d, gtex s) { gtex_level_difference(d, s, 256); }},
        {"trail 0 only copies", 0x00FFFFFF, 0x12345678, 0x12345678, [](gtex d, gtex s) { gtex_trail(d, s, 0); }},
        {"trail 2 is a quarter of the source", 0x00FFFFFF, 0xAB000000, 0xABBFBFBF, [](gtex d, gtex s) { gtex_trail(d, s, 2); }},
        {"trail 3 rounds down at each halving", 0x00000000, 0x00FFFFFF, 0x001F1F1F, [](gtex d, gtex s) { gtex_trail(d, s, 3); }},
        {"trail many converges one under a brighter destination", 0x00FFFFFF, 0x00000000, 0x00FEFEFE,
         [](gtex d, gtex s) { gtex_trail(d, s, 30); }},
        {"negate_rotated of zero is all 255", 0, 0x00000000, 0xFFFFFFFF, gtex_negate_rotated},
        {"negate_rotated of pure red", 0, 0x00FF0000, 0xFFFF00FF, gtex_negate_rotated},
        {"negate_rotated moves each byte down, blue to the top", 0, 0x11223344, 0xBBEEDDCC, gtex_negate_rotated},
    };
    // The chosen instruction set outlasts a single call, so the guard is declared before the first
    // switch and lives until the test returns, including the early return of a failed ASSERT.
    isa_guard guard;
    for (combine_isa isa : available_isas()) {
        ASSERT_TRUE(combine_use_isa(isa));
        for (const auto& c : cases) {
            // 37 pixels: whole vectors and a scalar tail on every form.
            std::vector<uint32_t> d(37, c.d), s(37, c.s);
            // Both vectors are built anew for each case, since the operation overwrites d and
            // gtex_trail overwrites s too.
            c.op(view(d, 37), view(s, 37));
            for (size_t i = 0; i < d.size(); ++i)
                ASSERT_EQ(d[i], c.expected) << c.name << " (" << combine_isa_name(isa) << ") pixel " << i;
        }
    }
}

TEST(Combine, FastFormsEqualScalarOnRandomImages)
{
    isa_guard guard;
    const auto ops = all_ops();
    for (combine_isa isa : available_isas()) {
        ASSERT_TRUE(combine_use_isa(isa));
        for (size_t k = 0; k < ops.size(); ++k) {
            // A full frame and an odd size; separate images (with a dense and a mostly
            // black source) and the image with itself.
            for (size_t n : {size_t{512 * 288}, size_t{1021}})
                for (int form : {0, 1, 2}) {
                    // Form 0 has a dense source, form 1 a mostly black one, and form 2 passes one
                    // image as both destination and source.
                    const bool same = form == 2;
                    // The instruction set is not part of the seed, so each set gets the same
                    // images and a failure on just one of them points at that set's kernel.
                    const uint32_t seed = static_cast<uint32_t>(k * 7919 + n + form);
                    auto d1 = random_pixels(n, seed), s1 = form == 1 ? sparse_pixels(n, seed + 1) : random_pixels(n, seed + 1);
                    auto d2 = d1, s2 = s1;
                    // The width has to divide n: 1021 pixels form a single row that leaves a
                    // remainder for vectors of 4 or 8, and the full frame is 512 by 288.
                    const int w = n == 1021 ? 1021 : 512;
                    if (same) {
                        ops[k].fast(view(d1, w), view(d1, w));
                        ops[k].scalar(view(d2, w), view(d2, w));
                    } else {
                        ops[k].fast(view(d1, w), view(s1, w));
                        ops[k].scalar(view(d2, w), view(s2, w));
                    }
                    const std::string what = ops[k].name + " " + combine_isa_name(isa) +
                                             (same ? " in place" : form == 1 ? " sparse source" : "");
                    ASSERT_TRUE(images_equal(d1.data(), d2.data(), w, static_cast<int>(n) / w, what)) << what;
                    // The source must match too: gtex_trail stores its result there, and a form
                    // that wrote to its source where the scalar one does not would fail here. In
                    // place, s1 and s2 are not used and stay equal.
                    ASSERT_TRUE(images_equal(s1.data(), s2.data(), w, static_cast<int>(n) / w, what + " source"))
                        << what;
                }
        }
    }
}

TEST(Combine, PartlyOverlappingImagesKeepIndexOrder)
{
    // The destination starts 3 pixels into the source: later reads see earlier writes.
    isa_guard guard;
    const auto ops = all_ops();
    for (combine_isa isa : available_isas()) {
        ASSERT_TRUE(combine_use_isa(isa));
        for (const auto& op : ops) {
            // The 3 extra pixels make room for the shifted destination, which covers indices 3 to
            // 4002 while the source covers 0 to 3999. Writing destination pixel 0 changes source
            // pixel 3, so a kernel that loads four pixels before storing any would use a stale
            // value.
            auto a = random_pixels(4003, 11), b = a;
            gtex src1{a.data(), a.data(), 4000, 1, 4000, 16000}, dst1 = src1;
            // pixels and alias move together, because some operations read the destination through
            // alias and would otherwise read from the unshifted place.
            dst1.pixels = dst1.alias = a.data() + 3;
            gtex src2{b.data(), b.data(), 4000, 1, 4000, 16000}, dst2 = src2;
            dst2.pixels = dst2.alias = b.data() + 3;
            op.fast(dst1, src1);
            op.scalar(dst2, src2);
            ASSERT_TRUE(images_equal(a.data(), b.data(), 4003, 1, op.name + " overlap")) << op.name;
        }
    }
}

TEST(Combine, TrailClosedFormEqualsRepeatedHalving)
{
    // n halvings s = (d + s) >> 1 equal d + ((s - d) >> n) with an arithmetic shift, for
    // every pair of channel values; beyond 8 halvings nothing changes any more.
    for (int n = 0; n <= 16; ++n)
        for (int d = 0; d < 256; ++d)
            for (int s0 = 0; s0 < 256; ++s0) {
                int s = s0;
                for (int k = 0; k < n; ++k)
                    s = (d + s) >> 1;
                ASSERT_EQ(s, d + ((s0 - d) >> n)) << "n " << n << " d " << d << " s " << s0;
                // The difference s0 - d lies within -255 to 255, so a shift by 8 already leaves
                // only 0 or -1, and larger shifts keep that. For d 255 and s0 0, two halvings give
                // 127 then 191, and 255 + (-255 >> 2) = 255 - 64 is 191 as well.
                ASSERT_EQ(s, d + ((s0 - d) >> std::min(n, 8))) << "n " << n << " d " << d << " s " << s0;
            }
}

TEST(Combine, TrailLeavesBothImagesEqual)
{
    auto d = random_pixels(600, 1), s = random_pixels(600, 2);
    // The fused passes are measured against this: after a trail, the source holds the blended
    // result and can be added on directly.
    gtex_trail(view(d, 600), view(s, 600), 2);
    EXPECT_EQ(d, s);
}

// The fused trail and add leave the trail and the destination as the two
// operations do and the source as it was (or, for the clearing form, all 0; the
// fading form stands for a black source; the faded form adds black cross-faded
// toward the trail): separate images on every instruction set and size, dense and
// sparse, and images that share pixels (the copy path).
TEST(Combine, TrailAddEqualsTrailThenAdd)
{
    isa_guard guard;
    struct shape {
        int n, width;
        // When set, t1 and t2 are not passed to any operation, so their comparison holds trivially
        // and d1 against d2 carries the check.
        bool shared; // the trail is the destination
    };
    const shape shapes[] = {{512 * 288, 512, false}, {1021, 1021, false}, {3000, 1000, true}};
    enum form { keep, clear, fade, faded };
    using maker = std::vector<uint32_t> (*)(size_t, uint32_t);
    auto black = [](size_t n, uint32_t) { return std::vector<uint32_t>(n, 0); };
    for (combine_isa isa : available_isas()) {
        ASSERT_TRUE(combine_use_isa(isa));
        for (const shape& sh : shapes)
            for (maker make : {maker{random_pixels}, maker{sparse_pixels}})
                for (form fm : {keep, clear, fade, faded})
                    for (int halvings : {0, 1, 2, 3, 9}) {
                        const auto n = static_cast<size_t>(sh.n);
                        // gtex_trail_fade_add takes no source, so the reference run needs a black
                        // one to match it. make still varies the trail between dense and sparse.
                        const maker make_s = fm == fade ? maker{black} : make;
                        auto d1 = random_pixels(n, 5), t1 = make(n, 6), s1 = make_s(n, 7);
                        auto d2 = d1, t2 = t1, s2 = s1;
                        gtex dst1 = view(d1, sh.width), dst2 = view(d2, sh.width);
                        gtex tr1 = sh.shared ? dst1 : view(t1, sh.width), tr2 = sh.shared ? dst2 : view(t2, sh.width);
                        // With 9 halvings the level is 460, which acts as 460 - 256 = 204.
                        const int level = 100 + halvings * 40; // 100 .. 460: levels past 255 wrap
                        if (fm == fade)
                            gtex_trail_fade_add(dst1, tr1, halvings);
                        else if (fm == faded)
                            gtex_trail_add_faded(dst1, tr1, view(s1, sh.width), halvings, level);
                        else
                            (fm == clear ? gtex_trail_add_clear : gtex_trail_add)(dst1, tr1, view(s1, sh.width), halvings);
                        // The reference runs in two steps, and the order matters: the trail leaves
                        // its blended result in s2, and that result, not the original source, is
                        // what gets added. With a shared trail, tr2 is the destination itself, so
                        // it is blended first and then has the result added to it.
                        gtex_trail(tr2, view(s2, sh.width), halvings);
                        if (fm == faded) {
                            // A fresh black layer is cross-faded toward the blended trail, so s2
                            // stays at full strength and only the added light is scaled by level.
                            std::vector<uint32_t> layer(n, 0);
                            gtex_crossfade(view(layer, sh.width), view(s2, sh.width), level);
                            gtex_add(dst2, view(layer, sh.width));
                        } else {
                            gtex_add(dst2, view(s2, sh.width));
                        }
                        const std::string what = std::string(combine_isa_name(isa)) + " n " + std::to_string(sh.n) +
                                                 " halvings " + std::to_string(halvings) +
                                                 (make == sparse_pixels ? " sparse" : " dense") +
                                                 (fm == clear ? " clearing" : fm == fade ? " fading" : "") +
                                                 (fm == faded ? " faded at " + std::to_string(level) : "");
                        ASSERT_EQ(d1, d2) << what;
                        ASSERT_EQ(t1, t2) << what;
                        // s2 cannot serve as the expected source because gtex_trail has
                        // overwritten it, so the original is generated again from seed 7. The
                        // clearing form must leave zeros, and in the fading form s1 was black from
                        // the start.
                        ASSERT_EQ(s1, fm == keep || fm == faded ? make_s(n, 7) : std::vector<uint32_t>(n, 0)) << what;
                    }
    }
}

TEST(Combine, ReadsThroughAliasWhereDefined)
{
    // add_masked and alpha_over read the destination through alias and write through pixels.
    std::vector<uint32_t> out(40, 0x99999999u), alias(40, 0x00101010u), src(40, 0xFF202020u);
    src[5] = 0;
    // pixels and alias point at different buffers with different contents, so a result reveals
    // which one was read.
    gtex dst{out.data(), alias.data(), 40, 1, 40, 160};
    gtex s = view(src, 40);
    gtex_add_masked(dst, s);
    EXPECT_EQ(out[0], 0x00303030u);
    // add_masked skips a zero source pixel without writing, so the old output stays instead of the
    // alias value.
    EXPECT_EQ(out[5], 0x99999999u);
    EXPECT_EQ(out[39], 0x00303030u);
    // Refilled so that a pixel the second operation fails to write cannot pass on a value left by
    // the first.
    std::fill(out.begin(), out.end(), 0x99999999u);
    gtex_alpha_over(dst, s);
    EXPECT_EQ(out[0], 0x001F1F1Fu); // 16 + ((16 * 255) >> 8)
    // Unlike add_masked, alpha_over writes here even though the source is zero: alpha 0 carries
    // the alias colour over to the output.
    EXPECT_EQ(out[5], 0x00101010u);
}

TEST(Combine, WalksTheSmallerCount)
{
    std::vector<uint32_t> d(10, 0x01010101u), s(4, 0x01010101u);
    // The source has only 4 pixels, so walking the destination's count would read past the end of
    // s.
    gtex_add(view(d, 10), view(s, 4));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d[static_cast<size_t>(i)], i < 4 ? 0x02020202u : 0x01010101u) << i;
    gtex_trail(view(d, 10), view(s, 4), 1);
    EXPECT_EQ(d[9], 0x01010101u);
}

TEST(Combine, NoiseIsOneRandPerPixel)
{
    struct noise_case {
        int range;
        uint32_t (*expect)(int r, int range);
    };
    // Only the low byte of the remainder reaches the three colours, and the top byte stays 0: with
    // range 300, a remainder of 299 gives 299 - 256 = 43, or 0x2B2B2B. A negative range works like
    // its positive twin, because the remainder takes the sign of r, which is not negative.
    const auto low_byte = [](int r, int range) { return (static_cast<uint32_t>(r % range) & 0xFF) * 0x010101u; };
    const noise_case cases[] = {
        {160, [](int r, int range) { return static_cast<uint32_t>(r % range) * 0x010101u; }},
        {1, [](int, int) { return 0u; }},
        {256, [](int r, int range) { return static_cast<uint32_t>(r % range) * 0x010101u; }},
        {300, low_byte},
        {0, [](int, int) { return 0u; }}, // would divide by zero: black
        {-160, low_byte},
        {7, low_byte},
        {1000003, low_byte},
        {(1 << 30) + 1, low_byte},
        {INT32_MAX, low_byte},
        {INT32_MIN, low_byte},
    };
    isa_guard guard;
    for (combine_isa isa : available_isas()) {
        ASSERT_TRUE(combine_use_isa(isa));
        for (const auto& c : cases) {
            // The library's generator from seed 77 against the C library's rand() from 77.
            std::vector<uint32_t> p(999, 0xFFFFFFFFu);
            crand_seed(77);
            gtex_noise(view(p, 999), c.range);
            // Taken straight after the 999 pixels, this is the generator's 1000th value, and it
            // shifts if gtex_noise draws too many or too few.
            const int after = crand();
            std::srand(77);
            // rand() is evaluated once per pixel in index order, even for ranges whose expected
            // colour ignores it. An image that comes out black for range 0 must therefore still
            // use up 999 values.
            for (size_t i = 0; i < p.size(); ++i)
                ASSERT_EQ(p[i], c.expect(std::rand(), c.range))
                    << "range " << c.range << " pixel " << i << " " << combine_isa_name(isa);
            EXPECT_EQ(std::rand(), after) << "range " << c.range; // exactly one rand() per pixel
        }
    }
}

} // namespace
