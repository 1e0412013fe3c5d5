// The plain form of the classic fillers (triangle_fill_simd.h), and the choice of
// the textured filler's form at start.
#define FILL_TARGET
#define FILL_PEXT 0
#include "classic/triangle_fill_simd.h"

void fill_flat_triangle(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2,
                        uint32_t colour)
{
    const int c[12] = {x0, y0, 0, 0, x1, y1, 0, 0, x2, y2, 0, 0};
    fill_any<false>(pixels, nullptr, c, colour);
}

void fill_flat_triangles(uint32_t* pixels, const fill_face* faces, const uint32_t* colours, int count)
{
    fill_list<false>(pixels, nullptr, faces, colours, count);
}

FILL_TEXTURED_ENTRIES(plain)

textured_list_fn fill_textured_list_of(textured_fill_fn form)
{
    if (form == fill_textured_triangle_avx2)
        return fill_textured_triangles_avx2;
    if (form == fill_textured_triangle_avx2_plain)
        return fill_textured_triangles_avx2_plain;
    if (form == fill_textured_triangle_bmi2)
        return fill_textured_triangles_bmi2;
    return fill_textured_triangles_plain;
}

textured_fill_fn fill_textured_bmi2_if_available()
{
    return __builtin_cpu_supports("bmi2") ? fill_textured_triangle_bmi2 : nullptr;
}

textured_fill_fn fill_textured_avx2_plain_if_available()
{
    return __builtin_cpu_supports("avx2") ? fill_textured_triangle_avx2_plain : nullptr;
}

textured_fill_fn fill_textured_avx2_if_available()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") ? fill_textured_triangle_avx2 : nullptr;
}

namespace {

// The bit extract is one cheap instruction except on AMD's families 15h and 17h
// (the last Bulldozers and the first two Zens), which run it in microcode, many
// times slower than the plain shifts and masks it replaces: there the forms
// without it are faster.
const textured_fill_fn textured_fill = [] {
    __builtin_cpu_init(); // this runs among the static constructors
    const bool slow_extract = __builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h");
    for (textured_fill_fn f : {slow_extract ? nullptr : fill_textured_avx2_if_available(),
                               fill_textured_avx2_plain_if_available(),
                               slow_extract ? nullptr : fill_textured_bmi2_if_available()})
        if (f != nullptr)
            return f;
    return fill_textured_triangle_plain;
}();

const textured_list_fn textured_list = fill_textured_list_of(textured_fill);

} // namespace

void fill_textured_triangle(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1,
                            int y1, int x2, int y2, int u0, int v0, int u1, int v1, int u2,
                            int v2)
{
    textured_fill(pixels, texture, x0, y0, x1, y1, x2, y2, u0, v0, u1, v1, u2, v2);
}

void fill_textured_triangles(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count)
{
    textured_list(pixels, texture, faces, count);
}
