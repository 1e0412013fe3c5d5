#include "render/clip.h"

#include <cstdint>

clip_state render_clip = {};

void render_set_depth_clip(const vector3d* near_point, const vector3d* far_point)
{
    render_clip.near_point = *near_point;
    render_clip.far_point = *far_point;
}

bool vertex_on_screen(const render_vertex* v)
{
    const clip_state& c = render_clip;
    const vector3d& p = v->position;
    return c.top_left.y <= p.y && p.y <= c.bottom_left.y && c.top_left.x <= p.x && p.x <= c.bottom_right.x &&
           p.z <= c.near_point.z;
}

namespace {

// A channel truncated toward zero. An edge that runs along the cut (as one may
// against a slanted window, whose cut is taken in depth) gives an infinite or
// undefined t: such a value saturates, and NaN becomes 0, where a plain
// conversion would be undefined. The polygon's other values are then not
// finite either, and the renderer drops it.
inline int32_t colour_channel(float c)
{
    if (!(c == c))
        return 0;
    if (c >= 2147483648.0f)
        return INT32_MAX;
    if (c < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(c);
}

} // namespace

// The depth-clip points have x = y = 0, which is what keeps them from being
// taken for a horizontal or vertical screen edge here.
void clip_intersect(const render_vertex* prev, const render_vertex* cur, render_vertex* out)
{
    const vector3d& e0 = *render_clip.edge0;
    const vector3d& e1 = *render_clip.edge1;
    const vector3d& p = prev->position;
    const vector3d& q = cur->position;
    float t;
    int axis;
    if (e0.y == e1.y && e0.y != 0.0f) {
        t = (e0.y - p.y) / (q.y - p.y);
        axis = 1;
    } else if (e0.x == e1.x && e0.x != 0.0f) {
        t = (e0.x - p.x) / (q.x - p.x);
        axis = 0;
    } else {
        t = (e1.z - p.z) / (q.z - p.z);
        axis = 2;
    }
    out->position.x = axis == 0 ? e0.x : p.x + (q.x - p.x) * t;
    out->position.y = axis == 1 ? e0.y : p.y + (q.y - p.y) * t;
    out->position.z = axis == 2 ? e1.z : p.z + (q.z - p.z) * t;
    out->u = prev->u + (cur->u - prev->u) * t;
    out->v = prev->v + (cur->v - prev->v) * t;
    out->r = colour_channel(static_cast<float>(prev->r) + static_cast<float>(cur->r - prev->r) * t);
    out->g = colour_channel(static_cast<float>(prev->g) + static_cast<float>(cur->g - prev->g) * t);
    out->b = colour_channel(static_cast<float>(prev->b) + static_cast<float>(cur->b - prev->b) * t);
}

namespace {

// A vertex copied word by word: the words were mostly just written one at a
// time, and reads of the same size take them straight from those stores.
inline void copy_fields(const render_vertex* from, render_vertex* to)
{
    to->position.x = from->position.x;
    to->position.y = from->position.y;
    to->position.z = from->position.z;
    to->u = from->u;
    to->v = from->v;
    to->r = from->r;
    to->g = from->g;
    to->b = from->b;
}

} // namespace

void clip_emit(const render_vertex* v)
{
    if (render_clip.out_count >= RENDER_MAX_VERTICES)
        return; // a polygon of more than 15 corners can outgrow the list; the rest is dropped
    render_vertex& o = render_clip.out[render_clip.out_count];
    copy_fields(v, &o);
    render_clip.out_is_cut[render_clip.out_count] = false;
    ++render_clip.out_count;
}

namespace {

void emit_cut(const render_vertex* prev, const render_vertex* cur)
{
    render_vertex cut;
    clip_intersect(prev, cur, &cut);
    int at = render_clip.out_count;
    clip_emit(&cut);
    if (at < render_clip.out_count)
        render_clip.out_is_cut[at] = true;
}

} // namespace

void poly_clip_edge(render_polygon* poly)
{
    clip_state& c = render_clip;
    c.out_count = 0;
    int n = poly->count;
    if (n > RENDER_MAX_VERTICES)
        n = RENDER_MAX_VERTICES;
    if (n <= 0) {
        poly->count = 0;
        return;
    }
    // A polygon wholly inside this edge comes out as it went in: skip the copies.
    int inside = 0;
    while (inside < n && clip_inside(&poly->vertices[inside]))
        ++inside;
    if (inside == n) {
        poly->count = n;
        return;
    }
    // The pass writes only the output list, so the edges are read in place.
    const render_vertex* prev = &poly->vertices[n - 1];
    bool prev_in = clip_inside(prev);
    for (int i = 0; i < n; ++i) {
        const render_vertex* cur = &poly->vertices[i];
        bool cur_in = clip_inside(cur);
        if (cur_in) {
            if (!prev_in)
                emit_cut(prev, cur);
            clip_emit(cur);
        } else if (prev_in) {
            emit_cut(prev, cur);
        }
        prev = cur;
        prev_in = cur_in;
    }

    // A segment with one end outside comes out as [cut, inside end, cut] or
    // [cut, cut, inside end]; it stays a segment of the first cut and the inside
    // end. The inside end is the entry that is not a cut, so the two cuts of one
    // clip edge need not agree to the last bit for the segment to survive.
    if (n == 2 && c.out_count == 3) {
        copy_fields(&c.out[0], &poly->vertices[0]);
        copy_fields(c.out_is_cut[1] ? &c.out[2] : &c.out[1], &poly->vertices[1]);
        poly->count = 2;
        return;
    }
    for (int i = 0; i < c.out_count; ++i)
        copy_fields(&c.out[i], &poly->vertices[i]);
    poly->count = c.out_count;
}

void poly_clip_near(render_polygon* poly)
{
    if (!poly_values_in_range(poly)) {
        poly->count = 0;
        return;
    }
    render_clip.edge0 = &render_clip.far_point;
    render_clip.edge1 = &render_clip.near_point;
    poly_clip_edge(poly);
}

void poly_clip_near_kept()
{
    render_clip.edge0 = &render_clip.far_point;
    render_clip.edge1 = &render_clip.near_point;
    render_clip.out_count = 0;
}

namespace {

// The first row of clip_inside that an edge (A = E1, B = E0) applies, as one
// comparison of a coordinate with a bound. A vertex passing it is inside that
// edge (clip_inside answers true there or at an earlier row).
struct edge_test {
    int axis;      // 0 x, 1 y, 2 z; -1: no row applies
    bool at_most;  // p <= bound, else p >= bound
    float bound;
};

edge_test first_row(const vector3d& a, const vector3d& b)
{
    if (a.x > b.x)
        return {1, true, b.y};
    if (a.x < b.x)
        return {1, false, b.y};
    if (a.y > b.y)
        return {0, true, a.x};
    if (a.y < b.y)
        return {0, false, a.x};
    if (a.z > b.z)
        return {2, true, a.z};
    if (a.z < b.z)
        return {2, false, a.z};
    return {-1, false, 0.0f};
}

// What the four passes do with a polygon, found from its vertices alone where
// that is certain: the first pass that can change it, and whether that pass
// leaves nothing. A polygon inside edges 0..e-1 (every vertex passes the first
// row of each) comes out of those passes as it went in; if every vertex is also
// outside edge e (clip_inside false, every row asked), pass e emits nothing and
// the later passes keep the empty polygon. Anything else (not a number included)
// is left to the passes from the first edge not shown to be passed.
struct screen_plan {
    int first_pass; // 4: wholly inside, nothing to do
    bool empty;     // pass first_pass leaves no vertex
};

screen_plan plan_screen(const render_polygon* poly, const vector3d* const (*edges)[2])
{
    const int n = poly->count;
    if (n <= 0 || n > RENDER_MAX_VERTICES)
        return {0, false};
    clip_state& c = render_clip;
    if (c.window.single) {
        // One comparison per edge and vertex, every edge at once.
        const screen_window& w = c.window;
        unsigned all = 15u, any = 0u;
        for (int i = 0; i < n; ++i) {
            const vector3d& p = poly->vertices[i].position;
            const unsigned keeps = w.xy ? screen_window_keeps_xy(w, p.x, p.y) : screen_window_keeps(w, p);
            all &= keeps;
            any |= keeps;
        }
        const int e = screen_window_first_edge(all);
        if (e == 4)
            return {4, false};
        c.edge0 = edges[e][0];
        c.edge1 = edges[e][1];
        return {e, ((any >> e) & 1u) == 0};
    }
    for (int e = 0; e < 4; ++e) {
        const edge_test t = first_row(*edges[e][1], *edges[e][0]);
        bool inside = t.axis >= 0;
        for (int i = 0; i < n && inside; ++i) {
            const vector3d& p = poly->vertices[i].position;
            const float v = t.axis == 0 ? p.x : t.axis == 1 ? p.y : p.z;
            inside = t.at_most ? v <= t.bound : v >= t.bound;
        }
        if (inside)
            continue;
        c.edge0 = edges[e][0];
        c.edge1 = edges[e][1];
        for (int i = 0; i < n; ++i)
            if (clip_inside(&poly->vertices[i]))
                return {e, false};
        return {e, true};
    }
    return {4, false};
}

// The screen edges in the order of the passes.
struct screen_edges {
    const vector3d* e[4][2];
};

screen_edges edges_of(const clip_state& c)
{
    return {{
        {&c.bottom_left, &c.top_left},     // left
        {&c.bottom_left, &c.bottom_right}, // bottom
        {&c.top_right, &c.bottom_right},   // right
        {&c.top_right, &c.top_left},       // top
    }};
}

// How many rows of clip_inside apply to the edge A = E1, B = E0.
int rows_of(const vector3d& a, const vector3d& b)
{
    return (a.x > b.x || a.x < b.x) + (a.y > b.y || a.y < b.y) + (a.z > b.z || a.z < b.z);
}

} // namespace

void render_set_screen_clip(const vector3d* top_left, const vector3d* top_right, const vector3d* bottom_right,
                            const vector3d* bottom_left)
{
    clip_state& c = render_clip;
    c.top_left = *top_left;
    c.top_right = *top_right;
    c.bottom_right = *bottom_right;
    c.bottom_left = *bottom_left;
    const screen_edges s = edges_of(c);
    screen_window& w = c.window;
    w.single = true;
    for (int e = 0; e < 4; ++e) {
        const vector3d& a = *s.e[e][1];
        const vector3d& b = *s.e[e][0];
        const edge_test t = first_row(a, b);
        w.single = w.single && t.axis >= 0 && rows_of(a, b) == 1;
        w.axis[e] = t.axis < 0 ? 0 : t.axis;
        w.sign[e] = t.at_most ? 1.0f : -1.0f;
        w.signed_bound[e] = w.sign[e] * t.bound;
    }
    w.xy = w.single && w.axis[0] == 0 && w.axis[1] == 1 && w.axis[2] == 0 && w.axis[3] == 1;
}

void poly_clip_screen_empty()
{
    clip_state& c = render_clip;
    const screen_edges s = edges_of(c);
    c.edge0 = s.e[3][0];
    c.edge1 = s.e[3][1];
    c.out_count = 0;
}

bool poly_screen_outside(const render_polygon* poly)
{
    const screen_edges s = edges_of(render_clip);
    if (!plan_screen(poly, s.e).empty)
        return false;
    poly_clip_screen_empty();
    return true;
}

void poly_clip_screen(render_polygon* poly)
{
    if (!poly_values_in_range(poly)) {
        poly->count = 0;
        return;
    }
    clip_state& c = render_clip;
    const screen_edges s = edges_of(c);
    const auto& edges = s.e;
    const screen_plan plan = plan_screen(poly, edges);
    if (plan.first_pass == 4 || plan.empty) {
        // As the passes leave it: the last edge current, an empty output list
        // and, for one wholly outside an edge, no vertex.
        c.edge0 = edges[3][0];
        c.edge1 = edges[3][1];
        c.out_count = 0;
        if (plan.empty)
            poly->count = 0;
        return;
    }
    for (int e = plan.first_pass; e < 4; ++e) {
        c.edge0 = edges[e][0];
        c.edge1 = edges[e][1];
        poly_clip_edge(poly);
    }
}
