// The three ASC meshes, read back the way the show's ASC reader reads them
// (words sought by their first characters, values found by their tag
// letters), and sized for the timeline's projection and placements.
#include "datagen/asc_writer.h"
#include "datagen/classic_meshes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Word-and-tag reader over the text: the test's own copy of the rules.
struct asc_reader {
    const std::string& s;
    size_t at = 0;
    std::string word;
    bool failed = false;

    bool read_word()
    {
        while (at < s.size() && std::isspace((unsigned char)s[at]))
            ++at;
        if (at >= s.size())
            return false;
        size_t b = at;
        while (at < s.size() && !std::isspace((unsigned char)s[at]))
            ++at;
        word = s.substr(b, at - b);
        return true;
    }
    void seek(const char* prefix)
    {
        size_t n = std::strlen(prefix);
        while (word.compare(0, n, prefix) != 0)
            if (!read_word()) {
                failed = true;
                return;
            }
    }
    bool find_char(char c)
    {
        while (at < s.size() && s[at] != c)
            ++at;
        if (at >= s.size())
            return failed = true, false;
        ++at;
        return true;
    }
    double number()
    {
        char* end = nullptr;
        double v = std::strtod(s.c_str() + at, &end);
        at = (size_t)(end - s.c_str());
        return v;
    }
    double tag(const char* letters)
    {
        for (const char* l = letters; *l; ++l)
            find_char(*l);
        ++at; // the colon
        return number();
    }
    long integer()
    {
        char* end = nullptr;
        long v = std::strtol(s.c_str() + at, &end, 10);
        at = (size_t)(end - s.c_str());
        return v;
    }
};

struct loaded {
    std::string name;
    long vertices = 0, faces = 0;
    std::vector<double> x, y, z, u, v;
    std::vector<long> a, b, c, ab, bc, ca;
    bool failed = false;
};

loaded read_asc(const std::string& text)
{
    asc_reader r{text, 0, {}, false};
    loaded out;
    r.seek("object");
    r.read_word();
    out.name = r.word;
    r.seek("Vertices");
    out.vertices = r.integer();
    r.seek("Faces");
    out.faces = r.integer();
    r.seek("list:");
    for (long i = 0; i < out.vertices && !r.failed; ++i) {
        r.seek("Vertex");
        r.integer();
        r.read_word();
        out.x.push_back(r.tag("X"));
        out.y.push_back(r.tag("Y"));
        out.z.push_back(r.tag("Z"));
        out.u.push_back(r.tag("U"));
        out.v.push_back(r.tag("V"));
    }
    r.seek("Face");
    r.seek("list:");
    for (long i = 0; i < out.faces && !r.failed; ++i) {
        r.seek("Face");
        r.integer();
        r.read_word();
        out.a.push_back((long)r.tag("A"));
        out.b.push_back((long)r.tag("B"));
        out.c.push_back((long)r.tag("C"));
        out.ab.push_back((long)r.tag("AB"));
        out.bc.push_back((long)r.tag("BC"));
        out.ca.push_back((long)r.tag("CA"));
    }
    out.failed = r.failed;
    return out;
}

// The reader's face normal: integer edges, integer cross product, length from the integer sum.
void integer_normal(const loaded& m, size_t f, long n[3], long& len2)
{
    // Edges from the truncated differences of the float positions, as the reader forms them.
    long e1x = (long)(m.x[m.b[f]] - m.x[m.a[f]]), e1y = (long)(m.y[m.b[f]] - m.y[m.a[f]]),
         e1z = (long)(m.z[m.b[f]] - m.z[m.a[f]]);
    long e2x = (long)(m.x[m.c[f]] - m.x[m.b[f]]), e2y = (long)(m.y[m.c[f]] - m.y[m.b[f]]),
         e2z = (long)(m.z[m.c[f]] - m.z[m.b[f]]);
    n[0] = e1y * e2z - e1z * e2y;
    n[1] = e1z * e2x - e1x * e2z;
    n[2] = e1x * e2y - e1y * e2x;
    len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
}

struct case_def {
    const char* what;
    mesh (*build)();
    const char* name;
    double min_radius, max_radius;
    bool faces_inwards;
};

const case_def cases[] = {
    {"inside", classic_inside_mesh, "Inside", 300.0, 560.0, true},
    {"meteor", classic_meteor_mesh, "Meteor", 50.0, 130.0, false},
    {"cube", classic_cube_mesh, "Cube", 79.0, 139.0, false},
};

} // namespace

TEST(datagen_classic_meshes, read_back_with_names_counts_uv_and_edge_flags)
{
    for (const case_def& c : cases) {
        mesh m = c.build();
        loaded l = read_asc(asc_text(m, c.name));
        ASSERT_FALSE(l.failed) << c.what;
        EXPECT_EQ(l.name, std::string("\"") + c.name + "\"");
        EXPECT_LT(l.name.size(), 20u); // the record's name field holds 19 characters
        EXPECT_EQ(l.vertices, (long)m.pos.size());
        EXPECT_EQ(l.faces, (long)m.faces.size());
        EXPECT_LE(l.vertices, 4096);
        EXPECT_LE(l.faces, 4096);
        for (long i = 0; i < l.vertices; ++i) {
            EXPECT_NEAR(l.x[i], m.pos[i].x, 1e-3);
            EXPECT_NEAR(l.u[i], m.u[i], 1e-3);
            EXPECT_NEAR(l.v[i], m.v[i], 1e-3);
        }
        int drawn = 0;
        for (long f = 0; f < l.faces; ++f) {
            ASSERT_LT(l.a[f], l.vertices);
            ASSERT_LT(l.b[f], l.vertices);
            ASSERT_LT(l.c[f], l.vertices);
            drawn += (l.ab[f] == 1) + (l.bc[f] == 1) + (l.ca[f] == 1);
        }
        EXPECT_GT(drawn, l.faces) << c.what; // the wire frame has edges to draw
    }
}

TEST(datagen_classic_meshes, integer_normals_are_never_degenerate_and_point_the_right_way)
{
    for (const case_def& c : cases) {
        loaded l = read_asc(asc_text(c.build(), c.name));
        for (long f = 0; f < l.faces; ++f) {
            long n[3], len2;
            integer_normal(l, (size_t)f, n, len2);
            ASSERT_GT(len2, 0) << c.what << " face " << f;
            double cx = (l.x[l.a[f]] + l.x[l.b[f]] + l.x[l.c[f]]) / 3;
            double cy = (l.y[l.a[f]] + l.y[l.b[f]] + l.y[l.c[f]]) / 3;
            double cz = (l.z[l.a[f]] + l.z[l.b[f]] + l.z[l.c[f]]) / 3;
            double d = n[0] * cx + n[1] * cy + n[2] * cz;
            if (c.faces_inwards)
                EXPECT_LT(d, 0) << c.what << " face " << f;
            else
                EXPECT_GT(d, 0) << c.what << " face " << f;
        }
    }
}

TEST(datagen_classic_meshes, sizes_fit_the_depth_windows_of_the_timeline)
{
    for (const case_def& c : cases) {
        mesh m = c.build();
        double lo = 1e9, hi = 0;
        for (const vec3d& p : m.pos) {
            double r = std::sqrt(v_dot(p, p));
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        EXPECT_GE(lo, c.min_radius) << c.what;
        EXPECT_LE(hi, c.max_radius) << c.what;
    }
    // The bounds above: seen from its centre the inner object lies inside the
    // depth windows (-2048, -20] of part one and (-1024, -92] of part three,
    // whichever way it turns; the meteor at -180 with its largest wobble of
    // 50 (130 + 50) and the cube with 30 (139 + 30) stay behind depth 0.
}
