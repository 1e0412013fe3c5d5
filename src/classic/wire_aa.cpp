// object_draw_wire_aa: the wire-frame drawer with the anti-aliased line.
#include "classic/facing.h"
#include "classic/line_aa.h"
#include "classic/object_draw.h"
#include "classic/trunc.h"

void object_draw_wire_aa(uint32_t* pixels, const object3d& o)
{
    // Walking from the last entry draws the smallest depth key first, so lines of nearer faces go
    // over those of farther ones.
    for (int k = o.face_count - 1; k >= 0; --k) {
        const int f = o.draw_order[k];
        const object_face& face = o.faces[f];
        const object_vertex &sa = o.screen_vertices[face.a], &sb = o.screen_vertices[face.b],
                            &sc = o.screen_vertices[face.c];
        // The facing test and the line ends share these whole-pixel corners, so both judge the
        // same triangle; 10.7 becomes 10 for each.
        const int32_t xa = trunc_i32(sa.x), ya = trunc_i32(sa.y), xb = trunc_i32(sb.x),
                      yb = trunc_i32(sb.y), xc = trunc_i32(sc.x), yc = trunc_i32(sc.y);
        int r = o.wire_colour[0], g = o.wire_colour[1], b = o.wire_colour[2];
        // With any other wire_lit value the wire colour is used unscaled.
        if (o.wire_lit == 1) {
            float i = object_face_intensity(o, f);
            r = trunc_i32(r * i);
            g = trunc_i32(g * i);
            b = trunc_i32(b * i);
        }
        // Both tests must pass: the corners' winding on screen and the visible flag left by the
        // depth sort.
        if (!front_facing_int(xa, ya, xb, yb, xc, yc) || !face.visible)
            continue;
        const float fa[2] = {static_cast<float>(xa), static_cast<float>(ya)};
        const float fb[2] = {static_cast<float>(xb), static_cast<float>(yb)};
        const float fc[2] = {static_cast<float>(xc), static_cast<float>(yc)};
        // Each edge has its own flag, so a face can leave out a side, such as the diagonal of a
        // split quad.
        if (face.edge_ab == 1)
            draw_line_aa(pixels, fa[0], fa[1], fb[0], fb[1], r, g, b);
        if (face.edge_bc == 1)
            draw_line_aa(pixels, fb[0], fb[1], fc[0], fc[1], r, g, b);
        if (face.edge_ca == 1)
            draw_line_aa(pixels, fc[0], fc[1], fa[0], fa[1], r, g, b);
    }
}
