// Flat and Gouraud members of the integer filler; the walk is edge_walk.h.
#include "render/fill_flat.h"

#include "render/edge_walk.h"

namespace render_fill {
// Picks the filler's vector width once at start-up, emits the flat and Gouraud triangle templates,
// and wraps them in plain functions taking loose integers. Each wrapper packs its arguments into
// three vertices and one uniforms value, then calls the instantiation whose flag set matches its
// job. The flags are compile-time, so depth testing and blending are chosen by which wrapper is
// called. The width lives in a shared global that the perspective filler also reads to choose its
// AVX2 build.
int fill_lanes_best()
{
#if VELMAR_FILL_AVX2
    // This runs during static initialisation through fill_lanes, so the CPU feature data is set up
    // explicitly before it is queried.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return 8;
#endif
    // Reached both when the CPU lacks AVX2 and when the AVX2 build is compiled out.
    return 4;
}

// Must hold 8 only on a CPU with AVX2, because the perspective filler jumps to AVX2 code on
// exactly that value. Before this initialiser runs it reads 0, which selects the plain path there.
int fill_lanes = fill_lanes_best();
// Explicit instantiations cover both shadings with each mix of depth test and blending, eight in
// total.
template void triangle<RENDER_FLAT>(uint32_t*, const vertex&, const vertex&, const vertex&, const uniforms&);
template void triangle<RENDER_FLAT | RENDER_ZBUFFER>(uint32_t*, const vertex&, const vertex&, const vertex&,
                                                     const uniforms&);
template void triangle<RENDER_FLAT | RENDER_ALPHA>(uint32_t*, const vertex&, const vertex&, const vertex&,
                                                   const uniforms&);
template void triangle<RENDER_FLAT | RENDER_ZBUFFER | RENDER_ALPHA>(uint32_t*, const vertex&, const vertex&,
                                                                    const vertex&, const uniforms&);
template void triangle<RENDER_GOURAUD>(uint32_t*, const vertex&, const vertex&, const vertex&, const uniforms&);
template void triangle<RENDER_GOURAUD | RENDER_ZBUFFER>(uint32_t*, const vertex&, const vertex&, const vertex&,
                                                        const uniforms&);
template void triangle<RENDER_GOURAUD | RENDER_ALPHA>(uint32_t*, const vertex&, const vertex&, const vertex&,
                                                      const uniforms&);
template void triangle<RENDER_GOURAUD | RENDER_ZBUFFER | RENDER_ALPHA>(uint32_t*, const vertex&, const vertex&,
                                                                       const vertex&, const uniforms&);
} // namespace render_fill

using render_fill::triangle;
using render_fill::uniforms;
using render_fill::vertex;

namespace {

// Braces fill the vertex by position, so reordering its fields would silently misplace values
// here; the colours come last.
vertex xy(int x, int y) { return vertex{x, y, 0, 0, 0, 0, 0, 0}; }
vertex xyz(int x, int y, int z) { return vertex{x, y, z, 0, 0, 0, 0, 0}; }
vertex xyrgb(int x, int y, int z, int r, int g, int b) { return vertex{x, y, z, 0, 0, r, g, b}; }
// Colour belongs to the whole triangle here, so the vertices' r, g, b stay 0.
uniforms flat(uint32_t colour, int alpha) { return uniforms{colour, alpha, 0, 0, 0, nullptr, 0, 0}; }
uniforms shaded(int alpha) { return uniforms{0, alpha, 0, 0, 0, nullptr, 0, 0}; }

} // namespace

void tri_flat(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour)
{
    // 256 is full weight: d + (((s - d) * 256) >> 8) gives s.
    triangle<RENDER_FLAT>(pixels, xy(x0, y0), xy(x1, y1), xy(x2, y2), flat(colour, 256));
}

void tri_flat_z(uint32_t* pixels, int x0, int y0, int z0, int x1, int y1, int z1, int x2, int y2, int z2,
                uint32_t colour)
{
    // z is handed on unscaled, so callers supply it already in 24.8.
    triangle<RENDER_FLAT | RENDER_ZBUFFER>(pixels, xyz(x0, y0, z0), xyz(x1, y1, z1), xyz(x2, y2, z2),
                                           flat(colour, 256));
}

void tri_flat_alpha(uint32_t* pixels, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour, int alpha)
{
    // Alpha is not clamped here. At 128, source 200 over 100 gives 100 + ((100 * 128) >> 8) = 150.
    triangle<RENDER_FLAT | RENDER_ALPHA>(pixels, xy(x0, y0), xy(x1, y1), xy(x2, y2), flat(colour, alpha));
}

void tri_flat_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int x1, int y1, int z1, int x2, int y2, int z2,
                      uint32_t colour, int alpha)
{
    // Equal depths pass the test, so drawing the same triangle twice blends twice: with the values
    // above, 100 becomes 150, then 175.
    triangle<RENDER_FLAT | RENDER_ZBUFFER | RENDER_ALPHA>(pixels, xyz(x0, y0, z0), xyz(x1, y1, z1),
                                                          xyz(x2, y2, z2), flat(colour, alpha));
}

void tri_gouraud(uint32_t* pixels, int x0, int y0, int r0, int g0, int b0, int x1, int y1, int r1, int g1, int b1,
                 int x2, int y2, int r2, int g2, int b2)
{
    // z is 0 because this mode has no depth test.
    triangle<RENDER_GOURAUD>(pixels, xyrgb(x0, y0, 0, r0, g0, b0), xyrgb(x1, y1, 0, r1, g1, b1),
                             xyrgb(x2, y2, 0, r2, g2, b2), shaded(256));
}

void tri_gouraud_z(uint32_t* pixels, int x0, int y0, int z0, int r0, int g0, int b0, int x1, int y1, int z1,
                   int r1, int g1, int b1, int x2, int y2, int z2, int r2, int g2, int b2)
{
    triangle<RENDER_GOURAUD | RENDER_ZBUFFER>(pixels, xyrgb(x0, y0, z0, r0, g0, b0),
                                              xyrgb(x1, y1, z1, r1, g1, b1), xyrgb(x2, y2, z2, r2, g2, b2),
                                              shaded(256));
}

void tri_gouraud_alpha(uint32_t* pixels, int x0, int y0, int r0, int g0, int b0, int x1, int y1, int r1, int g1,
                       int b1, int x2, int y2, int r2, int g2, int b2, int alpha)
{
    // One alpha serves the whole triangle; only the colours vary between vertices.
    triangle<RENDER_GOURAUD | RENDER_ALPHA>(pixels, xyrgb(x0, y0, 0, r0, g0, b0), xyrgb(x1, y1, 0, r1, g1, b1),
                                            xyrgb(x2, y2, 0, r2, g2, b2), shaded(alpha));
}

void tri_gouraud_z_alpha(uint32_t* pixels, int x0, int y0, int z0, int r0, int g0, int b0, int x1, int y1,
                         int z1, int r1, int g1, int b1, int x2, int y2, int z2, int r2, int g2, int b2,
                         int alpha)
{
    triangle<RENDER_GOURAUD | RENDER_ZBUFFER | RENDER_ALPHA>(pixels, xyrgb(x0, y0, z0, r0, g0, b0),
                                                             xyrgb(x1, y1, z1, r1, g1, b1),
                                                             xyrgb(x2, y2, z2, r2, g2, b2), shaded(alpha));
}
