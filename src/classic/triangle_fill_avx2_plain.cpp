// The textured filler with AVX2 alone: each triangle's spans formed eight rows at
// a time in vector lanes before they are drawn, the texel index in shifts and
// masks (triangle_fill_simd.h), for processors whose bit extract is slow.
#define FILL_TARGET __attribute__((target("avx2")))
#define FILL_PEXT 0
#define FILL_ROW_BLOCKS 1
#include "classic/triangle_fill_simd.h"

void fill_textured_triangle_avx2_plain(uint32_t* pixels, const uint32_t* texture, int x0, int y0, int x1, int y1,
                                       int x2, int y2, int u0, int v0, int u1, int v1, int u2, int v2)
{
    const int c[12] = {x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2};
    fill_any<true>(pixels, texture, c, 0);
}

void fill_textured_triangles_avx2_plain(uint32_t* pixels, const uint32_t* texture, const fill_face* faces, int count)
{
    fill_list<true>(pixels, texture, faces, nullptr, count);
}
