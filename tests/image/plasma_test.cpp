/*
 * Checks the plasma effect against a plain per-pixel sum of three 512 by 288 windows cut from two
 * 1024-wide tables. The tables are built once and shared by the tests. The sum test recomputes the
 * moving window origins from the time and compares whole images under each instruction set that
 * can be selected. The last test uses oversized targets and guard checks to show that rows without
 * table data stay as they were.
 */
#include "image/plasma.h"

#include "image/combine.h"

#include "guarded_image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct plasma_tables {
    std::vector<uint8_t> a, b;
    plasma_tables() : a(PLASMA_TABLE_SIZE), b(PLASMA_TABLE_SIZE) { plasma_init_tables(a.data(), b.data()); }
};

const plasma_tables& tables()
{
    static const plasma_tables t;
    return t;
}

TEST(Plasma, TablesHoldValuesOneTo127)
{
    const auto& t = tables();
    EXPECT_GE(*std::min_element(t.a.begin(), t.a.end()), 1);
    EXPECT_LE(*std::max_element(t.a.begin(), t.a.end()), 127);
    EXPECT_GE(*std::min_element(t.b.begin(), t.b.end()), 1);
    EXPECT_LE(*std::max_element(t.b.begin(), t.b.end()), 127);
    EXPECT_EQ(t.a[288 * 1024 + 512], 64); // the centre of the rings: sin 0
    EXPECT_EQ(t.b[0], 64);                // cos 0 * sin 0
    // 25 pixels right of the centre: 64 + 63 sin(25 / 16)
    EXPECT_EQ(t.a[288 * 1024 + 512 + 25], static_cast<int>(64 + 63 * std::sin(25 * 0.0625)));
}

TEST(Plasma, SumsThreeWindowsPerPixel)
{
    const auto& t = tables();
    const combine_isa saved = combine_active_isa();
    for (float time : {0.0f, 7.3f, 102.5f, 1000.25f})
        for (int shift : {0, 1, 2}) {
            const double tt = time;
            // The origins stay in 1..511 across and 1..287 down, so the last pixel reads column
            // 511 + 511 = 1022 and row 287 + 287 = 574, inside the 1024-wide rows. At time 0, x1
            // is 511 and x2 is 256.
            const int x1 = 256 + static_cast<int>(255 * std::cos(0.97 * tt));
            const int x2 = 256 - static_cast<int>(255 * std::sin(1.14 * tt));
            const int x3 = 256 - static_cast<int>(255 * std::sin(1.37 * tt));
            const int y1 = 144 + static_cast<int>(143 * std::sin(1.23 * tt));
            const int y2 = 144 + static_cast<int>(143 * std::cos(0.75 * tt));
            const int y3 = 144 + static_cast<int>(143 * std::cos(1.08 * tt));
            std::vector<uint32_t> want(512 * 288);
            int saturated = 0;
            for (int y = 0; y < 288; ++y)
                for (int x = 0; x < 512; ++x) {
                    const int sum = t.a[(y1 + y) * 1024 + x1 + x] + t.b[(y3 + y) * 1024 + x3 + x] +
                                    t.b[(y2 + y) * 1024 + x2 + x];
                    saturated += (sum >> shift) > 255;
                    // The cap at 255 comes before the multiplication, which copies the byte into
                    // all four channels: 200 gives 0xC8C8C8C8. A larger sum would carry into the
                    // next byte.
                    want[static_cast<size_t>(y * 512 + x)] = static_cast<uint32_t>(std::min(255, sum >> shift)) * 0x01010101u;
                }
            if (shift == 0) {
                EXPECT_GT(saturated, 0) << "t " << time; // three windows of up to 127 pass 255
            } else {
                EXPECT_EQ(saturated, 0); // halved, at most 190
            }
            for (combine_isa isa : {combine_isa::scalar, combine_isa::sse2, combine_isa::avx2}) {
                // An instruction set that can't be selected is skipped. The choice outlives this
                // test, so the saved one is put back after the loops.
                if (!combine_use_isa(isa))
                    continue;
                guarded_image dst(512, 288);
                gtex_plasma(dst.img, t.a.data(), t.b.data(), time, shift);
                ASSERT_TRUE(images_equal(dst.img.pixels, want.data(), 512, 288, "plasma"))
                    << "t " << time << " shift " << shift << " " << combine_isa_name(isa);
                EXPECT_TRUE(dst.guards_intact());
            }
        }
    combine_use_isa(saved);
}

TEST(Plasma, NeverReadsPastTheTables)
{
    // A destination taller than the tables allow: the rows past them are left alone.
    const auto& t = tables();
    guarded_image dst(512, 600, 0x77u);
    gtex_plasma(dst.img, t.a.data(), t.b.data(), 0.0f, 0);
    // The fill 0x77 has unequal bytes, so no plasma pixel can equal it.
    EXPECT_NE(dst.at(0, 0), 0x77u);
    EXPECT_EQ(dst.at(0, 599), 0x77u);
    EXPECT_TRUE(dst.guards_intact());
    guarded_image wide(2000, 3, 0x77u);
    gtex_plasma(wide.img, t.a.data(), t.b.data(), 0.0f, 40); // shift limited to 31
    EXPECT_TRUE(wide.guards_intact());
}

} // namespace
