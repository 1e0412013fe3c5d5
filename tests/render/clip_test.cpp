#include "render/clip.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace render_test;

namespace {

render_vertex vtx(float x, float y, float z, float u = 0, float v = 0, int r = 0, int g = 0, int b = 0)
{
    render_vertex p;
    p.position = vector3d(x, y, z);
    p.u = u;
    p.v = v;
    p.r = r;
    p.g = g;
    p.b = b;
    return p;
}

render_polygon poly_of(std::initializer_list<render_vertex> vs)
{
    render_polygon p{};
    for (const render_vertex& v : vs)
        p.vertices[p.count++] = v;
    return p;
}

struct ClipTest : ::testing::Test {
    void SetUp() override { setup_show_renderer(); }
};

TEST_F(ClipTest, InsideTriangleIsUnchanged)
{
    render_polygon p = poly_of({vtx(10, 10, -5, 1, 2, 3, 4, 5), vtx(100, 20, -6), vtx(50, 200, -7)});
    render_polygon before = p;
    poly_clip_near(&p);
    poly_clip_screen(&p);
    ASSERT_EQ(p.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.vertices[i].position.x, before.vertices[i].position.x);
        EXPECT_EQ(p.vertices[i].position.y, before.vertices[i].position.y);
        EXPECT_EQ(p.vertices[i].position.z, before.vertices[i].position.z);
    }
    EXPECT_EQ(p.vertices[0].u, 1.0f);
    EXPECT_EQ(p.vertices[0].b, 5);
}

TEST_F(ClipTest, NearPlaneMakesAQuadrilateral)
{
    // Vertex 1 is behind the near plane; colours run 0 -> 200 and 100 -> 200 along its edges.
    render_polygon p = poly_of({vtx(0, 0, -1, 0, 0, 0, 0, 0), vtx(0, 0, 1, 10, 20, 200, 200, 200),
                                vtx(0, 0, -3, 0, 0, 100, 100, 100)});
    poly_clip_near(&p);
    ASSERT_EQ(p.count, 4);
    const float nz = -0.000001f;
    // Order: v0, cut v0->v1, cut v1->v2, v2.
    EXPECT_EQ(p.vertices[0].position.z, -1.0f);
    EXPECT_EQ(p.vertices[1].position.z, nz);
    EXPECT_EQ(p.vertices[2].position.z, nz);
    EXPECT_EQ(p.vertices[3].position.z, -3.0f);
    // t = (nz - (-1)) / 2 just below 0.5: 100 - a hair, truncated to 99.
    EXPECT_EQ(p.vertices[1].r, 99);
    EXPECT_NEAR(p.vertices[1].u, 5.0f, 1e-5f);
    // From v1 (200) to v2 (100) at t = (nz - 1) / -4 just above 0.25: 175 - a hair -> 174.
    EXPECT_EQ(p.vertices[2].g, 174);
}

TEST_F(ClipTest, WhollyBehindNearPlaneVanishes)
{
    render_polygon p = poly_of({vtx(0, 0, 1), vtx(5, 0, 2), vtx(0, 5, 0)});
    poly_clip_near(&p);
    EXPECT_EQ(p.count, 0);
    poly_clip_screen(&p); // nothing left to clip
    EXPECT_EQ(p.count, 0);
}

TEST_F(ClipTest, ScreenEdgesAreExact)
{
    render_polygon left = poly_of({vtx(-20, 50, -1), vtx(100, 40, -1), vtx(100, 120, -1)});
    poly_clip_screen(&left);
    int at_one = 0;
    for (int i = 0; i < left.count; ++i) {
        EXPECT_GE(left.vertices[i].position.x, 1.0f);
        at_one += left.vertices[i].position.x == 1.0f;
    }
    EXPECT_EQ(left.count, 4);
    EXPECT_EQ(at_one, 2);

    render_polygon top = poly_of({vtx(50, -30, -1), vtx(100, 60, -1), vtx(10, 60, -1)});
    poly_clip_screen(&top);
    int at_top = 0;
    for (int i = 0; i < top.count; ++i) {
        EXPECT_GE(top.vertices[i].position.y, 0.01f);
        at_top += top.vertices[i].position.y == 0.01f;
    }
    EXPECT_EQ(top.count, 4);
    EXPECT_EQ(at_top, 2);

    // Right and bottom stop at width - 0.01 and height - 0.01.
    render_polygon br = poly_of({vtx(400, 200, -1), vtx(700, 200, -1), vtx(400, 500, -1)});
    poly_clip_screen(&br);
    for (int i = 0; i < br.count; ++i) {
        EXPECT_LE(br.vertices[i].position.x, 512 - 0.01f);
        EXPECT_LE(br.vertices[i].position.y, 288 - 0.01f);
    }
}

TEST_F(ClipTest, VerticalSegmentAcrossTopStaysASegment)
{
    struct row {
        float y0, y1;
    };
    for (const row& r : {row{100, -50}, row{-50, 100}}) {
        render_polygon p = poly_of({vtx(100, r.y0, -1), vtx(100, r.y1, -1)});
        poly_clip_screen(&p);
        ASSERT_EQ(p.count, 2) << r.y0;
        EXPECT_EQ(p.vertices[0].position.x, 100.0f);
        EXPECT_EQ(p.vertices[0].position.y, 0.01f);
        EXPECT_EQ(p.vertices[1].position.x, 100.0f);
        EXPECT_EQ(p.vertices[1].position.y, 100.0f);
    }
}

TEST_F(ClipTest, SlantedSegmentKeepsItsInsideEnd)
{
    // The two cuts of a slanted segment are computed from opposite ends and need
    // not agree to the last bit; the inside end must survive either way.
    for (int k = 0; k < 200; ++k) {
        float x0 = 3.3f + k * 1.7f, x1 = 480.1f - k * 0.9f;
        for (int dir = 0; dir < 2; ++dir) {
            render_polygon p = dir ? poly_of({vtx(x0, -77.7f, -1), vtx(x1, 150.3f, -1)})
                                   : poly_of({vtx(x1, 150.3f, -1), vtx(x0, -77.7f, -1)});
            poly_clip_screen(&p);
            ASSERT_EQ(p.count, 2);
            EXPECT_EQ(p.vertices[0].position.y, 0.01f);
            EXPECT_EQ(p.vertices[1].position.x, x1);
            EXPECT_EQ(p.vertices[1].position.y, 150.3f);
        }
    }
}

TEST_F(ClipTest, EdgeAlongASlantedCutGivesNoColourFromAnUndefinedCut)
{
    // A slanted edge cuts in depth: an edge of one depth gives 0 / 0 or x / 0.
    // The colours come out defined (NaN as 0, infinities saturated) and the
    // position is not finite, so the renderer drops what follows.
    const vector3d e0(0, 0, -1), e1(10, 10, -1);
    render_clip.edge0 = &e0;
    render_clip.edge1 = &e1;
    struct cut_case {
        float pz, qz;
        int r0, r1;
        int32_t r;
    };
    const cut_case cases[] = {{-1, -1, 10, 20, 0}, {-2, -2, 10, 20, INT32_MAX}, {-2, -2, 20, 10, INT32_MIN}};
    for (const cut_case& c : cases) {
        const render_vertex p = vtx(1, 2, c.pz, 0, 0, c.r0, 5, 5), q = vtx(3, 4, c.qz, 0, 0, c.r1, 5, 5);
        render_vertex out{};
        clip_intersect(&p, &q, &out);
        EXPECT_EQ(out.r, c.r) << c.pz << " " << c.r0 << " " << c.r1;
        EXPECT_FALSE(std::isfinite(out.position.x));
    }
}

TEST_F(ClipTest, VertexOnScreen)
{
    struct row {
        render_vertex v;
        bool on;
    };
    const row rows[] = {
        {vtx(1, 0.01f, -5), true},
        {vtx(0.5f, 10, -5), false},
        {vtx(10, 10, 0), false},
        {vtx(511.99f, 287.99f, -0.000001f), true},
        {vtx(512, 100, -1), false},
        {vtx(100, 288, -1), false},
    };
    for (const row& r : rows)
        EXPECT_EQ(vertex_on_screen(&r.v), r.on) << r.v.position.x << "," << r.v.position.y;
}

TEST_F(ClipTest, OutputListNeverOverflows)
{
    // A 20-gon crossing all four edges would need more than 20 output entries.
    render_polygon p{};
    p.count = 20;
    for (int i = 0; i < 20; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / 20.0f;
        p.vertices[i] = vtx(256 + 400 * std::cos(a), 144 + 250 * std::sin(a), -1);
    }
    poly_clip_screen(&p);
    EXPECT_LE(p.count, RENDER_MAX_VERTICES);
    EXPECT_GE(p.count, 3);
    for (int i = 0; i < p.count; ++i) {
        EXPECT_GE(p.vertices[i].position.x, 1.0f);
        EXPECT_LE(p.vertices[i].position.x, 511.99f);
    }
    // A count beyond the record is read as the record's 20 vertices.
    render_polygon q = p;
    q.count = 1000;
    poly_clip_screen(&q);
    EXPECT_LE(q.count, RENDER_MAX_VERTICES);
    render_polygon e{};
    e.count = -3;
    poly_clip_screen(&e);
    EXPECT_EQ(e.count, 0);
}

TEST_F(ClipTest, OutOfRangeValuesDropThePolygonInBothClips)
{
    const render_polygon limits = poly_of({vtx(-1e30f, 1e30f, -1e30f, 1e30f, -1e30f, -(1 << 24), 1 << 24, 0)});
    EXPECT_TRUE(poly_values_in_range(&limits));
    const float inf = INFINITY;
    const float bad[] = {NAN, inf, -inf, 3e38f, -3e38f, 1.5e30f};
    for (float value : bad)
        for (int field = 0; field < 5; ++field) {
            // One corner behind the near plane (cut by the near clip), one past the
            // right edge (cut by the screen clip), so both clips would compute.
            render_polygon p = poly_of({vtx(100, 100, -5, 1, 2, 10, 20, 30), vtx(700, 120, 1, 3, 4, 40, 50, 60),
                                        vtx(150, 200, -5, 5, 6, 70, 80, 90)});
            render_vertex& c = p.vertices[1];
            float* f[5] = {&c.position.x, &c.position.y, &c.position.z, &c.u, &c.v};
            *f[field] = value;
            EXPECT_FALSE(poly_values_in_range(&p));
            render_polygon q = p;
            poly_clip_near(&q);
            EXPECT_EQ(q.count, 0) << "field " << field << " = " << value;
            q = p;
            poly_clip_screen(&q);
            EXPECT_EQ(q.count, 0) << "field " << field << " = " << value;
        }
    // Colour channels just beyond the limits, and the ends of the integers.
    const int32_t bad_colours[] = {(1 << 24) + 1, -(1 << 24) - 1, INT32_MAX, INT32_MIN};
    for (int32_t value : bad_colours)
        for (int channel = 0; channel < 3; ++channel) {
            render_polygon p = poly_of({vtx(100, 100, -5), vtx(300, 120, -5), vtx(150, 200, -5)});
            int32_t* ch[3] = {&p.vertices[2].r, &p.vertices[2].g, &p.vertices[2].b};
            *ch[channel] = value;
            EXPECT_FALSE(poly_values_in_range(&p)) << "channel " << channel << " = " << value;
        }
    const render_polygon just_over = poly_of({vtx(std::nextafter(1e30f, 2e30f), 0, 0)});
    EXPECT_FALSE(poly_values_in_range(&just_over));
    // Only the vertices in use count.
    render_polygon p = poly_of({vtx(100, 100, -5), vtx(300, 120, -5), vtx(150, 200, -5)});
    p.vertices[3] = vtx(NAN, NAN, NAN);
    poly_clip_screen(&p);
    EXPECT_EQ(p.count, 3);
}

// The four passes one by one, as the screen clip ran them before it learnt to
// recognise a polygon wholly inside.
void four_passes(render_polygon* poly)
{
    clip_state& c = render_clip;
    const vector3d* edges[4][2] = {{&c.bottom_left, &c.top_left},
                                   {&c.bottom_left, &c.bottom_right},
                                   {&c.top_right, &c.bottom_right},
                                   {&c.top_right, &c.top_left}};
    for (const auto& e : edges) {
        c.edge0 = e[0];
        c.edge1 = e[1];
        poly_clip_edge(poly);
    }
}

TEST_F(ClipTest, ScreenClipEqualsTheFourPassesBitForBit)
{
    // Polygons inside, on the edges, across them, wholly beyond one edge or
    // beyond two at a corner, through the show's window, a window whose
    // corners are given in the other order and a slanted one (its edges are
    // not single comparisons) and one of edges in depth alone (single
    // comparisons, not on x and y); the clip state left behind too.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> x(-100.0f, 620.0f), y(-100.0f, 390.0f);
    int outsides = 0; // polygons poly_screen_outside drops
    for (int window = 0; window < 4; ++window) {
        if (window == 1) {
            const vector3d tl(500, 280, 0), tr(10, 280, 0), br(10, 5, 0), bl(500, 5, 0);
            render_set_screen_clip(&tl, &tr, &br, &bl);
        }
        if (window == 2) {
            const vector3d tl(1, 0.01f, 0), tr(511.99f, 3, 0), br(509, 287.99f, 0), bl(4, 285, 0);
            render_set_screen_clip(&tl, &tr, &br, &bl);
        }
        if (window == 3) {
            const vector3d tl(5, 5, -3), tr(5, 5, -2), br(5, 5, -0.5f), bl(5, 5, -1); // keeps -3 <= z <= -0.5
            render_set_screen_clip(&tl, &tr, &br, &bl);
        }
        EXPECT_EQ(render_clip.window.single, window != 2);
        EXPECT_EQ(render_clip.window.xy, window < 2);
        for (int c = 0; c < 4000; ++c) {
            render_polygon a{};
            a.count = 3 + c % 4;
            for (int i = 0; i < a.count; ++i) {
                const bool small = c % 3 != 0; // most wholly inside the window
                float px = small ? 200 + x(rng) / 10 : x(rng), py = small ? 140 + y(rng) / 10 : y(rng);
                if (c % 7 == 0 && i == 0)
                    px = 1.0f; // on the left edge
                if (c % 5 == 1) { // beyond edge (c / 5) % 4 (left, bottom, right, top), some also beyond the next
                    const int side = (c / 5) % 4;
                    const bool corner = (c / 20) % 3 == 2;
                    for (int k = 0; k < (corner ? 2 : 1); ++k) {
                        const int e = (side + k) % 4;
                        px += e == 0 ? -700.0f : e == 2 ? 700.0f : 0.0f;
                        py += e == 1 ? 400.0f : e == 3 ? -400.0f : 0.0f;
                    }
                    if ((c / 20) % 3 == 1 && i == 0) { // one corner on the window's edge
                        px = 1.0f;
                        py = 5.0f;
                    }
                }
                // Depths on a half-step grid for the depth window, often on its edges.
                const float pz = window == 3 ? std::floor(x(rng) / 80.0f) * 0.5f - 3.5f : -1.0f - static_cast<float>(i);
                a.vertices[i] = vtx(px, py, pz, px / 3, py / 5, i, 2 * i, 3 * i);
            }
            render_polygon b = a;
            const bool outside = poly_screen_outside(&a);
            const clip_state after_test = render_clip;
            outsides += outside ? 1 : 0;
            poly_clip_screen(&a);
            const clip_state after_a = render_clip;
            four_passes(&b);
            if (outside) { // the test's answer leaves what the passes leave
                ASSERT_EQ(b.count, 0) << "case " << c;
                ASSERT_EQ(after_test.edge0, render_clip.edge0) << "case " << c;
                ASSERT_EQ(after_test.edge1, render_clip.edge1) << "case " << c;
                ASSERT_EQ(after_test.out_count, render_clip.out_count) << "case " << c;
            }
            ASSERT_EQ(a.count, b.count) << "case " << c;
            ASSERT_EQ(after_a.edge0, render_clip.edge0) << "case " << c;
            ASSERT_EQ(after_a.edge1, render_clip.edge1) << "case " << c;
            ASSERT_EQ(after_a.out_count, render_clip.out_count) << "case " << c;
            ASSERT_EQ(std::memcmp(a.vertices, b.vertices, sizeof(render_vertex) * static_cast<size_t>(a.count)), 0)
                << "case " << c;
        }
    }
    EXPECT_GT(outsides, 1000);
}

} // namespace
