// Classic object fillers on a 2000-face mesh that covers the whole 512 x 288 frame,
// and the flat triangle primitive alone, as ratios to a memset of one frame and in
// Mpixels/s (the memset's own rate is printed for comparison).
#include "bench_support.h"
#include "classic/object_draw.h"
#include "classic/object_sort.h"
#include "classic/object_transform.h"
#include "classic/primitives.h"
#include "classic/line_aa.h"
#include "classic/asc_loader.h"
#include "classic/mat4.h"
#include "classic/texture_span.h"
#include "classic/trunc.h"
#include "frame/data_dir.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The vertex grid is one larger each way, 41 x 26 = 1066 points, so an index still fits the
// uint16_t corners of a face.
constexpr int COLS = 40, ROWS = 25; // 40 x 25 quads = 2000 triangles

// One grid mesh, projected and sorted once, with the frame and texture it is drawn with. The cases
// share it through s() and draw over the frame without clearing it. No object_transform is run on
// it, so the constructor must fill work_vertices by hand beside vertices.
struct scene {
    std::unique_ptr<object3d> mesh = std::make_unique<object3d>();
    std::vector<uint32_t> frame = std::vector<uint32_t>(bench::FRAME_PIXELS, 0);
    std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 256);
    // Distinct frame pixels that one draw touches, counted by covered() in the constructor and
    // used by mpixels() as the work done per call.
    double mesh_pixels = 0, triangle_pixels = 0;

    // The order matters: tables and mesh first, then projection and sort, and last the two
    // counting draws, which need a mesh that is ready to draw.
    scene()
    {
        gtex_init_tables();
        for (int i = 0; i < 256 * 256; ++i)
            texture[i] = static_cast<uint32_t>(i) * 0x9E3779B1u;
        object3d& o = *mesh;
        // At depth -120 the projection maps x to 256 - x and y to 144 - y, so the
        // grid spans the frame; texels run 0..255 across it twice.
        for (int r = 0; r <= ROWS; ++r)
            for (int c = 0; c <= COLS; ++c) {
                // Rows are stored one after another with a stride of COLS + 1 = 41, so row 1
                // starts at vertex 41.
                object_vertex& v = o.vertices[r * (COLS + 1) + c];
                // Column 0 has x = -256 and lands at 256 + 256 = 512, column 40 has x = 256 and
                // lands at 0: the grid appears mirrored, its first column at the right edge.
                v.x = -256.0f + 512.0f * c / COLS;
                v.y = -144.0f + 288.0f * r / ROWS;
                v.z = -120.0f;
                v.u = 2.0f * c / COLS;
                v.v = 2.0f * r / ROWS;
                o.work_vertices[r * (COLS + 1) + c] = v;
                // The fillers' integer texel coordinate, 256 to one unit of u, cut to a whole
                // number. Column 1 has u = 0.05, so 12.8 becomes 12; column 20 has u = 1 and gives
                // 256, where the second run across the texture begins.
                o.work_vertices[r * (COLS + 1) + c].iu = static_cast<int>(v.u * 256);
                o.work_vertices[r * (COLS + 1) + c].iv = static_cast<int>(v.v * 256);
            }
        o.vertex_count = (ROWS + 1) * (COLS + 1);
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) {
                auto idx = [&](int rr, int cc) { return static_cast<uint16_t>(rr * (COLS + 1) + cc); };
                // Both triangles of a quad share the diagonal from its upper right to its lower
                // left index. The first quad gives corners 0, 1, 41 and 41, 1, 42. face_count
                // serves as the write index and relies on make_unique having zeroed the object.
                o.faces[o.face_count++] = {idx(r, c), idx(r, c + 1), idx(r + 1, c), 1, 1, 1, 0};
                o.faces[o.face_count++] = {idx(r + 1, c), idx(r, c + 1), idx(r + 1, c + 1), 1, 1, 1, 0};
            }
        o.fill_colour[0] = 200;
        o.fill_colour[1] = 100;
        o.fill_colour[2] = 50;
        object_project(o, 256, 144);
        object_sort_faces(o);
        // Counting overwrites the frame, which does no harm here because the cases do not depend
        // on what it holds.
        mesh_pixels = covered([&] { object_draw_flat(frame.data(), *mesh, 0); });
        triangle_pixels = covered([&] { big_triangle(1); });
    }

    // The corners lie past the left, top, right and bottom edges of the 512 x 288 frame, so the
    // filler's clipping is part of what is measured, and the counted pixels are just those inside
    // the frame.
    void big_triangle(uint32_t colour) { fill_flat_triangle(frame.data(), -20, -10, 530, 40, 100, 300, colour); }

    // Fills the frame with a marker colour, draws, and counts the pixels that changed. A pixel
    // drawn several times counts once, and one drawn in exactly the marker colour would be missed,
    // so draw must use other colours.
    template <class F>
    double covered(F&& draw)
    {
        std::fill(frame.begin(), frame.end(), 0xDEADBEEFu);
        draw();
        double n = 0;
        for (uint32_t p : frame)
            n += p != 0xDEADBEEFu;
        return n;
    }
};

// Built on the first call and kept for the whole process, so the library's repeated runs of a case
// do not build the mesh again.
scene& s()
{
    static scene sc;
    return sc;
}

// Call it after run_ratio, which sets the "us" counter read here. Pixels per microsecond equal
// megapixels per second: 147456 pixels in 10 us give 14745.6.
void mpixels(benchmark::State& state, double pixels)
{
    state.counters["Mpix_per_s"] = pixels / state.counters["us"];
    state.counters["pixels"] = pixels;
}

// Does the same work as the baseline, so its ratio should come out near 1; a value far from that
// says the machine was too noisy to trust the other ratios.
void BM_memset_frame(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset",
                     [] { std::memset(s().frame.data(), 0x5A, bench::FRAME_PIXELS * 4); });
    mpixels(state, static_cast<double>(bench::FRAME_PIXELS));
}

void BM_object_draw_flat(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset",
                     [] { object_draw_flat(s().frame.data(), *s().mesh, 0); });
    mpixels(state, s().mesh_pixels);
}

void BM_object_draw_textured(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset",
                     [] { object_draw_textured(s().frame.data(), *s().mesh, s().texture.data()); });
    mpixels(state, s().mesh_pixels);
}

void BM_fill_flat_triangle(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [] { s().big_triangle(0x123456); });
    mpixels(state, s().triangle_pixels);
}

// Gives no pixel rate, since the scene counts covered pixels for the flat mesh and the single
// triangle but not for lines.
void BM_object_draw_wire_aa(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset",
                     [] { object_draw_wire_aa(s().frame.data(), *s().mesh); });
}

// The whole grid lies at z = -120, so its faces do not differ in depth. The sphere and inner
// object cases below sort faces of varied depth.
void BM_object_sort_faces(benchmark::State& state)
{
    bench::run_ratio(state, bench::frame_memset_ns(), "x_memset", [] { object_sort_faces(*s().mesh); });
}

// The depth keys of a sphere of 46 x 24 quads (2208 faces, the size of the show's
// inner object) seen from 16 turns, sorted in turn: ties and long runs as in the show.
struct sphere_keys {
    static constexpr int SEGMENTS = 46, RINGS = 24, TURNS = 16;
    // Just the holder of sort_key and draw_order for the sort; it gets no vertices or faces.
    std::unique_ptr<object3d> o = std::make_unique<object3d>();
    std::vector<std::vector<int32_t>> keys;
    int faces = 0, turn = 0;

    sphere_keys()
    {
        for (int t = 0; t < TURNS; ++t) {
            const double a = 0.37 * t, b = 0.21 * t;
            // Depth of a point on a sphere of radius 300, turned by a and then b and moved back by
            // 700, so it lies between -1000 and -400. The y2 term is multiplied by zero and adds
            // nothing.
            auto depth = [&](int ring, int seg) {
                const double th = 3.14159265 * ring / RINGS, ph = 6.2831853 * seg / SEGMENTS;
                const double x = 300 * std::sin(th) * std::cos(ph), y = 300 * std::sin(th) * std::sin(ph),
                             z = 300 * std::cos(th);
                const double y2 = y * std::cos(a) - z * std::sin(a), z2 = y * std::sin(a) + z * std::cos(a);
                return -x * std::sin(b) + z2 * std::cos(b) + 0 * y2 - 700;
            };
            std::vector<int32_t> k;
            for (int r = 0; r < RINGS; ++r)
                for (int c = 0; c < SEGMENTS; ++c) {
                    // A key is the sum of the three corner depths, not their mean, cut to an
                    // integer between -3000 and -1200. At turn 0 the depth depends on the ring
                    // alone, so the 46 faces of one kind in a ring share a key.
                    k.push_back(static_cast<int32_t>(depth(r, c) + depth(r, c + 1) + depth(r + 1, c)));
                    k.push_back(static_cast<int32_t>(depth(r + 1, c) + depth(r, c + 1) + depth(r + 1, c + 1)));
                }
            keys.push_back(k);
        }
        faces = static_cast<int>(keys[0].size());
    }

    // Loads the next turn's keys and a fresh 0, 1, 2... order before sorting, because the sort
    // works in place and would otherwise be handed its own result. This copying is part of the
    // measured time. The sort's bounds are inclusive, hence faces - 1.
    void sort_next(object_sort_fn sort = object_sort)
    {
        const std::vector<int32_t>& k = keys[static_cast<size_t>(turn)];
        turn = (turn + 1) % TURNS;
        for (int i = 0; i < faces; ++i) {
            o->sort_key[i] = k[static_cast<size_t>(i)];
            o->draw_order[i] = i;
        }
        sort(*o, 0, faces - 1);
    }
};

void BM_object_sort_sphere(benchmark::State& state)
{
    static sphere_keys sk;
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [] { sk.sort_next(); });
    // For 2208 faces, a call of 22.08 us comes to 10 ns per face.
    state.counters["ns_per_face"] = state.counters["us"] * 1000.0 / sk.faces;
    state.counters["per_face_x_memcpy"] = state.counters["x_memcpy"] / sk.faces;
}

// The same keys through each form of the sort.
object_sort_fn sort_plain_form() { return object_sort_plain; }

// form is a getter, asked when the case runs, that returns null when the processor lacks the
// instructions. The case must then return before the timing loop. It keeps its own key set, so its
// turns do not mix with those of the case above.
void BM_object_sort_sphere_form(benchmark::State& state, object_sort_fn (*form)())
{
    static sphere_keys sk;
    const object_sort_fn sort = form();
    if (sort == nullptr) {
        state.SkipWithError("form not available on this processor");
        return;
    }
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] { sk.sort_next(sort); });
    state.counters["ns_per_face"] = state.counters["us"] * 1000.0 / sk.faces;
}

// The textured triangles of the show's inner object (data/asc/meteor/inside.asc)
// at several demo times, turned and projected as the show does before it draws
// them: about 930 faces a frame that cover the viewport once, mostly short spans.
// Recorded once as the filler's arguments and replayed, a frame's worth per call.
struct inner_frames {
    // The times fall on both sides of the limits 86.04, 114.29 and 128.99 used below, so each of
    // the four combinations of turning directions occurs. Moving a time may lose one.
    static constexpr double TIMES[] = {3.0, 17.5, 31.0, 44.2, 58.9, 72.3, 90.1, 107.7, 121.4, 139.6};
    // Three corners of x, y, iu, iv for each triangle, in that order; draw_next relies on this
    // layout.
    std::vector<std::vector<int>> frames; // 12 arguments per triangle
    std::vector<std::unique_ptr<object3d>> objects; // the object as drawn at each time
    std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 256);
    // triangles is the total over the recorded times, not per frame; turn is the frame draw_next
    // replays next.
    size_t triangles = 0, turn = 0;

    inner_frames()
    {
        gtex_init_tables();
        for (int i = 0; i < 256 * 256; ++i)
            texture[static_cast<size_t>(i)] = static_cast<uint32_t>(i) * 0x9E3779B1u;
        auto o = std::make_unique<object3d>();
        o->has_uv = 1;
        // On failure frames stays empty, which is how inner_or_skip learns that there is nothing
        // to measure.
        if (!object_load_asc(data_path("data/asc/meteor/inside.asc").c_str(), *o))
            return;
        object_set_light(*o, 0, -1, -1, 0, 0, 0);
        for (double t : TIMES) {
            // The show's turn of the inner object at time t.
            const float h = static_cast<float>(t) / 2, s = t < 114.29 ? 1.0f : -1.0f;
            // The same object is reused for each time, so both matrices start again from identity;
            // otherwise the turns would add up from one time to the next.
            mat4_identity(o->vertex_matrix);
            mat4_identity(o->normal_matrix);
            // At t = 90.1, h is 45.05 and this turn is by -45.05 while s stays 1. At t = 121.4, h
            // is 60.7, this turn is positive again and s is -1, so the last turn is by -60.7.
            object_rotate_matrices(*o, 0, t < 86.04 || (t > 114.29 && t < 128.99) ? h : -h, 0);
            object_rotate_matrices(*o, 0.3141592741f, 0, 0);
            object_rotate_matrices(*o, 0, 0, s * h);
            object_transform(*o);
            object_sort_faces_range(*o, -2048, -20);
            object_project(*o, 256, 144);
            std::vector<int> f;
            // Follows draw_order from its end to its start and leaves out faces not marked
            // visible, so the recorded frames need not have equal numbers of triangles.
            for (int k = o->face_count - 1; k >= 0; --k) {
                const object_face& face = o->faces[o->draw_order[k]];
                if (!face.visible)
                    continue;
                for (int c : {face.a, face.b, face.c}) {
                    f.push_back(trunc_i32(o->screen_vertices[c].x));
                    f.push_back(trunc_i32(o->screen_vertices[c].y));
                    f.push_back(o->work_vertices[c].iu);
                    f.push_back(o->work_vertices[c].iv);
                }
            }
            triangles += f.size() / 12;
            frames.push_back(std::move(f));
            // A full copy, because the next time reworks the same object.
            objects.push_back(std::make_unique<object3d>(*o));
        }
    }

    // Replays one recorded frame through fill and moves on to the next, wrapping at the end.
    // frames must not be empty, or the index and the modulo fail; inner_or_skip ensures that.
    template <class F>
    void draw_next(uint32_t* pixels, F&& fill)
    {
        const std::vector<int>& f = frames[turn];
        turn = (turn + 1) % frames.size();
        // The record goes corner by corner, but the filler takes the three screen points first and
        // the three texel pairs after them: offsets 0, 1, 4, 5, 8, 9, then 2, 3, 6, 7, 10, 11.
        for (size_t i = 0; i < f.size(); i += 12)
            fill(pixels, texture.data(), f[i], f[i + 1], f[i + 4], f[i + 5], f[i + 8], f[i + 9], f[i + 2], f[i + 3],
                 f[i + 6], f[i + 7], f[i + 10], f[i + 11]);
    }
};

// The inner object's frames, or null (the case skipped) when its file is missing.
inner_frames* inner_or_skip(benchmark::State& state)
{
    // The load is tried once per process, and a failure is remembered too. The caller gets a
    // pointer to this static, so it must not delete it.
    static inner_frames in;
    if (in.frames.empty()) {
        state.SkipWithError("data/asc/meteor/inside.asc not found (run from the project root)");
        return nullptr;
    }
    return &in;
}

// The face sort of the inner object as the show sorts it, key pass included, a
// turn of the filler case per call (sorting a turn again leaves it as it was).
void BM_object_sort_inner_object(benchmark::State& state)
{
    inner_frames* found = inner_or_skip(state);
    if (found == nullptr)
        return;
    inner_frames& in = *found;
    size_t turn = 0;
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] {
        object_sort_faces_range(*in.objects[turn], -2048, -20);
        turn = (turn + 1) % in.objects.size();
    });
    // The snapshots are copies of one mesh, so the first one's face_count serves for the rest. It
    // counts the whole mesh, including faces that are not visible.
    state.counters["ns_per_face"] = state.counters["us"] * 1000.0 / in.objects[0]->face_count;
}

template <class F>
void inner_object_case(benchmark::State& state, F&& fill)
{
    inner_frames* found = inner_or_skip(state);
    if (found == nullptr)
        return;
    inner_frames& in = *found;
    uint32_t* pixels = s().frame.data();
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] { in.draw_next(pixels, fill); });
    // Frames differ in size, so the time per triangle uses the mean: 93 us per call at 930
    // triangles gives 100 ns.
    const double per_frame = static_cast<double>(in.triangles) / static_cast<double>(in.frames.size());
    state.counters["ns_per_triangle"] = state.counters["us"] * 1000.0 / per_frame;
    state.counters["triangles"] = per_frame;
}

// The same frames drawn whole by object_draw_textured, from the turned object.
void BM_object_draw_textured_inner(benchmark::State& state)
{
    inner_frames* found = inner_or_skip(state);
    if (found == nullptr)
        return;
    inner_frames& in = *found;
    uint32_t* pixels = s().frame.data();
    size_t turn = 0;
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] {
        object_draw_textured(pixels, *in.objects[turn], in.texture.data());
        turn = (turn + 1) % in.objects.size();
    });
    // The mesh's full face count, unlike the "triangles" counter of the filler cases, which leaves
    // out the faces not marked visible.
    state.counters["faces"] = in.objects[0]->face_count;
}

// The per-frame steps of the inner object before its sort: transform, then projection.
void BM_object_transform_inner(benchmark::State& state)
{
    inner_frames* found = inner_or_skip(state);
    if (found == nullptr)
        return;
    inner_frames& in = *found;
    // Works in place on the shared snapshot of the first time, 3.0, rather than cycling through
    // the ten.
    object3d& o = *in.objects[0];
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] { object_transform(o); });
}

void BM_object_project_inner(benchmark::State& state)
{
    inner_frames* found = inner_or_skip(state);
    if (found == nullptr)
        return;
    inner_frames& in = *found;
    object3d& o = *in.objects[0];
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] { object_project(o, 256, 144); });
}

// The show's meteor (data/asc/meteor/meteor2.asc) turned, wobbled and projected as
// the show does at several times, drawn flat and lit: about 160 large faces a frame.
struct meteor_frames {
    std::vector<std::unique_ptr<object3d>> objects;

    meteor_frames()
    {
        gtex_init_tables();
        auto o = std::make_unique<object3d>();
        // has_uv stays zero here, as the flat filler uses no texture. A failed load leaves objects
        // empty, and the case below is skipped.
        if (!object_load_asc(data_path("data/asc/meteor/meteor2.asc").c_str(), *o))
            return;
        object_set_light(*o, 0, -1, -1, 0, 0, 0);
        o->fill_colour[0] = o->fill_colour[1] = 32;
        o->fill_colour[2] = 128;
        o->fill_lit = 1;
        for (double t : {16.0, 23.4, 31.9, 40.2, 52.7, 61.3, 70.8, 79.5}) {
            mat4_identity(o->vertex_matrix);
            mat4_identity(o->normal_matrix);
            object_rotate_matrices(*o, 0, static_cast<float>(1.25 * t), 0);
            object_rotate_matrices(*o, static_cast<float>(0.8 * t), 0, 0);
            object_rotate_matrices(*o, 0, 0, -static_cast<float>(t) / 2);
            // Applied to the vertex matrix alone: normals are directions and must not be moved.
            mat4_translate(o->vertex_matrix, 0, 0, -180);
            object_transform(*o);
            // Comes after the transform and before the sort and projection, so that both work on
            // the wobbled shape.
            object_wobble(*o, static_cast<float>(t), 30);
            object_sort_faces_range(*o, -2048, 0);
            object_project(*o, 256, 144);
            objects.push_back(std::make_unique<object3d>(*o));
        }
    }
};

void BM_object_draw_flat_meteor(benchmark::State& state)
{
    static meteor_frames m;
    if (m.objects.empty()) {
        state.SkipWithError("data/asc/meteor/meteor2.asc not found (run from the project root)");
        return;
    }
    uint32_t* pixels = s().frame.data();
    size_t turn = 0;
    bench::run_ratio(state, bench::frame_memcpy_ns(), "x_memcpy", [&] {
        object_draw_flat(pixels, *m.objects[turn], 0);
        turn = (turn + 1) % m.objects.size();
    });
}

// The filler the show runs, then each of its forms the processor has.
void BM_fill_textured_inner_object(benchmark::State& state)
{
    inner_object_case(state, fill_textured_triangle);
}

// Asks for the filler at run time and skips the case on null, so a form is not called on a
// processor without its instructions.
void BM_fill_textured_form(benchmark::State& state, textured_fill_fn (*available)())
{
    if (textured_fill_fn f = available())
        inner_object_case(state, f);
    else
        state.SkipWithError("not on this processor");
}

// Wraps the plain filler in the getter signature of the other forms; it never returns null, so
// this case always runs.
textured_fill_fn plain_form() { return fill_textured_triangle_plain; }

BENCHMARK(BM_memset_frame);
BENCHMARK(BM_object_draw_flat);
BENCHMARK(BM_object_draw_textured);
BENCHMARK(BM_fill_textured_inner_object);
BENCHMARK(BM_object_draw_textured_inner);
BENCHMARK(BM_object_draw_flat_meteor);
BENCHMARK(BM_object_transform_inner);
BENCHMARK(BM_object_project_inner);
// The second argument becomes part of the reported name, as in BM_fill_textured_form/plain, and
// can be used to filter the cases.
BENCHMARK_CAPTURE(BM_fill_textured_form, plain, plain_form);
BENCHMARK_CAPTURE(BM_fill_textured_form, bmi2, fill_textured_bmi2_if_available);
BENCHMARK_CAPTURE(BM_fill_textured_form, avx2_plain, fill_textured_avx2_plain_if_available);
BENCHMARK_CAPTURE(BM_fill_textured_form, avx2, fill_textured_avx2_if_available);
BENCHMARK(BM_fill_flat_triangle);
BENCHMARK(BM_object_draw_wire_aa);
BENCHMARK(BM_object_sort_faces);
BENCHMARK(BM_object_sort_sphere);
BENCHMARK(BM_object_sort_inner_object);
BENCHMARK_CAPTURE(BM_object_sort_sphere_form, plain, sort_plain_form);
BENCHMARK_CAPTURE(BM_object_sort_sphere_form, avx2, object_sort_avx2_if_available);

} // namespace

BENCHMARK_MAIN();
