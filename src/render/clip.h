// Sutherland-Hodgman clipping of a render_polygon in place, one plane per
// pass, through one shared output list: poly_clip_near before projection,
// poly_clip_screen (left, bottom, right, top) in every fill and line mode.
// Set up once with render_set_depth_clip and render_set_screen_clip; the render modes
// call the clippers themselves.
#pragma once
#include "render/polygon.h"

// The screen window as one comparison per edge, read from its corners by
// render_set_screen_clip: edge e (in the order of the passes: left, bottom,
// right, top) keeps a point when sign[e] * p[axis[e]] <= sign[e] * bound[e]
// (axis 0 x, 1 y, 2 z; sign -1 for "at least"), which is clip_inside for that
// edge whenever `single`. `single` is false when clip_inside would ask an edge
// more than one of its rows, or none (a slanted or degenerate window).
struct screen_window {
    bool single;
    bool xy; // single, and the axes are x, y, x, y (a window with level edges)
    int axis[4];
    float sign[4];
    float signed_bound[4]; // sign[e] * bound
};

struct clip_state {
    vector3d near_point;   // near plane z = near_point.z
    vector3d far_point;    // only tells which side of the plane geometry stays on
    vector3d top_left;     // corners of the screen clip window (z = 0)
    vector3d top_right;
    vector3d bottom_right;
    vector3d bottom_left;
    screen_window window;  // the four corners as four comparisons
    const vector3d* edge0; // current edge E0, E1 (set before each pass)
    const vector3d* edge1;
    render_vertex out[RENDER_MAX_VERTICES];
    bool out_is_cut[RENDER_MAX_VERTICES]; // entry made by clip_intersect
    int out_count;
};

extern clip_state render_clip;

// The near plane (z of near_point) and the side the geometry keeps (far_point).
void render_set_depth_clip(const vector3d* near_point, const vector3d* far_point);
// The four corners of the screen clip window, in pixels (z = 0). The corners
// are set through here only: it reads them into render_clip.window too.
void render_set_screen_clip(const vector3d* top_left, const vector3d* top_right,
                            const vector3d* bottom_right, const vector3d* bottom_left);

// Keeps the part on the viewer's side of the near plane (E0 = far, E1 = near).
// Both clips first drop a polygon whose values are out of range (count 0; see
// poly_values_in_range).
void poly_clip_near(render_polygon* poly);
// Leaves the clip state as poly_clip_near leaves a polygon in range and wholly
// on the kept side of the plane, which it leaves unchanged (the plane current,
// an empty output list): for a caller that knows a polygon to be so and does
// not hand it on.
void poly_clip_near_kept();
// Left, bottom, right and top edge of the screen window, in that order.
void poly_clip_screen(render_polygon* poly);
// True when poly_clip_screen would leave none of the polygon because every
// vertex lies outside one edge of the window (and inside the edges before it);
// the clip state is then left as that clip leaves it. False says nothing.
bool poly_screen_outside(const render_polygon* poly);
// Leaves the clip state as poly_clip_screen leaves it for a polygon of no
// vertices (the last edge current, an empty output list), and so too for one
// in range and wholly inside the window, which it leaves unchanged: for a
// caller that knows a polygon would come to it so and does not hand it on.
void poly_clip_screen_empty();
// Bit e set when edge e of a window whose `single` holds keeps p (clip_inside
// with that edge current).
inline unsigned screen_window_keeps(const screen_window& w, const vector3d& p)
{
    const float v[3] = {p.x, p.y, p.z};
    unsigned keeps = 0;
    for (int e = 0; e < 4; ++e)
        keeps |= static_cast<unsigned>(w.sign[e] * v[w.axis[e]] <= w.signed_bound[e]) << e;
    return keeps;
}
// screen_window_keeps for a window whose `xy` holds, from the point's x and y.
inline unsigned screen_window_keeps_xy(const screen_window& w, float x, float y)
{
    return static_cast<unsigned>(w.sign[0] * x <= w.signed_bound[0]) |
           static_cast<unsigned>(w.sign[1] * y <= w.signed_bound[1]) << 1 |
           static_cast<unsigned>(w.sign[2] * x <= w.signed_bound[2]) << 2 |
           static_cast<unsigned>(w.sign[3] * y <= w.signed_bound[3]) << 3;
}
// The pass of the screen clip that can first change a polygon, from the AND of
// its corners' screen_window_keeps: the first edge that does not keep every
// corner, or 4 when the polygon is wholly inside and comes out unchanged. The
// clip leaves nothing when that edge keeps none of them (its bit is clear in
// the OR of the masks as well).
inline int screen_window_first_edge(unsigned all)
{
    int e = 0;
    while (e < 4 && ((all >> e) & 1u))
        ++e;
    return e;
}
// Inside the screen window and in front of the near plane (the point modes).
bool vertex_on_screen(const render_vertex* v);

// One pass against the current edge, then the store step back into poly.
void poly_clip_edge(render_polygon* poly);
// True when the vertex is on the kept side of the current edge (in line: the
// clip asks it for every vertex of every pass).
// The edge's kind comes from how its two points differ (A = E1, B = E0); a row
// that applies but finds the vertex outside falls through to the next rows,
// which for the windows in use compare equal coordinates and so reject it too.
inline bool clip_inside(const render_vertex* v)
{
    const vector3d& a = *render_clip.edge1;
    const vector3d& b = *render_clip.edge0;
    const vector3d& p = v->position;
    if (a.x > b.x && p.y <= b.y)
        return true;
    if (a.x < b.x && p.y >= b.y)
        return true;
    if (a.y > b.y && p.x <= a.x)
        return true;
    if (a.y < b.y && p.x >= a.x)
        return true;
    if (a.z > b.z && p.z <= a.z)
        return true;
    if (a.z < b.z && p.z >= a.z)
        return true;
    return false;
}

// The vertex where the edge prev -> cur crosses the current edge, all attributes interpolated.
void clip_intersect(const render_vertex* prev, const render_vertex* cur, render_vertex* out);
// Appends to the output list; entries past RENDER_MAX_VERTICES are dropped.
void clip_emit(const render_vertex* v);
