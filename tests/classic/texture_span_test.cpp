#include "classic/texture_span.h"
#include "classic/triangle_fill.h"
#include "image/gtex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The vector span writes the scalar span's pixels for any start, step and length,
// wrapping steps and negative steps included, and nothing past the span (short
// spans, all of them masked lanes, first).
TEST(TextureSpan, VectorFormMatchesTheScalarReference)
{
    const texture_span_fn avx2 = texture_span_avx2_if_available();
    if (avx2 == nullptr)
        GTEST_SKIP() << "no AVX2 on this processor";
    std::vector<uint32_t> texture(256 * 256);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    std::mt19937 rng(5);
    for (int c = 0; c < 2000; ++c) {
        const int n = c < 410 ? c % 41 : static_cast<int>(rng() % 520);
        const uint32_t u = rng(), v = rng(), du = rng() >> (rng() % 32), dv = rng() >> (rng() % 32);
        std::vector<uint32_t> want(n + 1, 7), got(n + 1, 7);
        texture_span_scalar(want.data(), n, texture.data(), u, v, du, dv);
        avx2(got.data(), n, texture.data(), u, v, du, dv);
        ASSERT_EQ(got, want) << "case " << c << " n " << n;
    }
}

// The BMI2, AVX2 and AVX2 with BMI2 fillers draw the plain filler's pixels:
// corners on and around the viewport's borders, single pixels, slivers, spans of
// every short length, parts of every height near the last row, spans far wider
// than the viewport, texel coordinates far from 0 and corners beyond the 32-bit
// fixed-point bound; then seeded random triangles of several sizes. Each
// triangle is compared on its own.
TEST(TextureSpan, FastFillersMatchThePlainOne)
{
    gtex_init_tables();
    std::vector<uint32_t> texture(256 * 256);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    std::vector<std::vector<int>> cases = {
        {0, 10, 0, 0, 1, 10, 255, 0, 1, 30, 0, 255},
        {1, 1, 5, 5, 511, 1, -300, 7, 1, 287, 1000, -1000},
        {500, 280, 0, 0, 512, 287, 256, 256, 530, 300, -256, 512},
        {5, 5, 1, 2, 6, 5, 3, 4, 5, 6, 5, 6},
        {100, 0, 0, 0, 101, 300, 40000, -40000, 100, 300, -40000, 40000},
        {10, 20, 0, 0, 25, 20, 255, 255, 10, 40, -255, 255},
        {-3000, -2000, 7, 9, 4000, 150, 16383, -16384, -3000, 2500, -16384, 16383},
        {-20000, 100, 0, 0, 20000, 101, 70000, 3, 0, 140, -5, 70000},
        {300, -40000, 9, 9, 301, 40000, 500, 500, 299, 100, -500, 20},
        {2, 1, 0, 0, 9000, 287, 65536, 65536, 1, 287, -65536, 0},
        {-16384, 0, -16384, 16383, 16383, 3, 16383, -16384, 0, 300, 5, -5},
        {-16000, 280, 0, 0, 16000, 290, 16383, 0, 256, 283, 0, 16383},
        {200, 100, 3, 3, 200, 100, 9, 9, 200, 100, 1, 1},
        {200, 100, 3, 3, 230, 100, 9, 9, 260, 100, 1, 1},
        {200, 50, 3, 3, 200, 90, 9, 9, 200, 200, 1, 1},
    };
    for (int h = 1; h <= 20; ++h) // parts of every height ending at or after the last row
        for (int y : {287 - h, 288 - h, 300 - h})
            cases.push_back({10 + h, y, h, 0, 40 + 3 * h, y + h / 2, 255, h, 5, y + h, 0, 255});
    for (int w = 0; w <= 40; ++w) // flat-topped and flat-bottomed triangles with spans of every width
        cases.push_back({100, 100, 0, 0, 100 + w, 100, 8 * w, -3 * w, 100 + w / 2, 120, 255, 255});
    std::mt19937 rng(11);
    for (int n = 0; n < 3000; ++n) {
        const int spread = n % 5 == 0 ? 40000 : n % 5 == 1 ? 16000 : n % 5 == 2 ? 700 : n % 5 == 3 ? 120 : 40;
        const int x0 = static_cast<int>(rng() % 560) - 20, y0 = static_cast<int>(rng() % 330) - 20;
        const int texels = n % 2 == 0 ? 4096 : 65536;
        std::vector<int> c(12);
        for (int k = 0; k < 3; ++k) {
            c[k * 4] = std::clamp(x0 + static_cast<int>(rng() % (2 * spread + 1)) - spread, -16384, 16383);
            c[k * 4 + 1] = y0 + static_cast<int>(rng() % (2 * spread + 1)) - spread;
            c[k * 4 + 2] = static_cast<int>(rng() % texels) - texels / 2;
            c[k * 4 + 3] = static_cast<int>(rng() % texels) - texels / 2;
        }
        if (n % 5 == 0)
            c[0] = x0 - spread; // beyond the 32-bit bound
        cases.push_back(c);
    }
    const struct {
        const char* name;
        textured_fill_fn fill;
    } forms[] = {{"bmi2", fill_textured_bmi2_if_available()},
                 {"avx2 plain", fill_textured_avx2_plain_if_available()},
                 {"avx2", fill_textured_avx2_if_available()}};
    std::vector<uint32_t> want(512 * 288), got(512 * 288);
    for (const auto& form : forms) {
        if (form.fill == nullptr)
            continue; // not on this processor
        for (size_t i = 0; i < cases.size(); ++i) {
            const int* c = cases[i].data();
            std::fill(want.begin(), want.end(), 7u);
            std::fill(got.begin(), got.end(), 7u);
            fill_textured_triangle_plain(want.data(), texture.data(), c[0], c[1], c[4], c[5], c[8], c[9], c[2], c[3],
                                         c[6], c[7], c[10], c[11]);
            form.fill(got.data(), texture.data(), c[0], c[1], c[4], c[5], c[8], c[9], c[2], c[3], c[6], c[7], c[10],
                      c[11]);
            ASSERT_EQ(got, want) << form.name << " case " << i << " corner " << c[0] << "," << c[1];
        }
    }
}

// Each form's list filler against the same form a triangle at a time: seeded
// random triangles, some beyond the 32-bit bound, overlapping in one frame.
TEST(TextureSpan, ListFormsDrawAsTheirSingleForms)
{
    gtex_init_tables();
    std::vector<uint32_t> texture(256 * 256);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint32_t>(i * 2654435761u);
    std::mt19937 rng(3);
    std::vector<fill_face> faces(500);
    for (size_t n = 0; n < faces.size(); ++n) {
        const int spread = n % 7 == 0 ? 40000 : n % 2 ? 300 : 30;
        for (fill_corner* c : {&faces[n].a, &faces[n].b, &faces[n].c})
            *c = {static_cast<int>(rng() % (2 * spread + 1)) - spread + 256,
                  static_cast<int>(rng() % (2 * spread + 1)) - spread + 144, static_cast<int>(rng() % 4096) - 2048,
                  static_cast<int>(rng() % 4096) - 2048};
    }
    const textured_fill_fn forms[] = {fill_textured_triangle_plain, fill_textured_bmi2_if_available(),
                                      fill_textured_avx2_plain_if_available(), fill_textured_avx2_if_available()};
    std::vector<uint32_t> want(512 * 288, 7u), got(512 * 288, 7u);
    for (textured_fill_fn form : forms) {
        if (form == nullptr)
            continue; // not on this processor
        std::fill(want.begin(), want.end(), 7u);
        std::fill(got.begin(), got.end(), 7u);
        for (const fill_face& f : faces)
            form(want.data(), texture.data(), f.a.x, f.a.y, f.b.x, f.b.y, f.c.x, f.c.y, f.a.u, f.a.v, f.b.u, f.b.v,
                 f.c.u, f.c.v);
        fill_textured_list_of(form)(got.data(), texture.data(), faces.data(), static_cast<int>(faces.size()));
        ASSERT_EQ(got, want);
    }
}

} // namespace
