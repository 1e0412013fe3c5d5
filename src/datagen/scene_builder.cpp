// Scene file builder. File coordinates are those of 3D Studio: Z up.
//
// Loop smoothness: position tracks are Hermite splines whose first and last
// key get a zero tangent, so the keys run one step before the segment start
// and two steps past its end; every key the segment uses is then an inner
// key with a Catmull-Rom tangent, and since the sampled paths repeat after
// the loop length, the tangents at the start and at the end are equal.
#include "datagen/scene_builder.h"
#include "datagen/chunk_writer.h"
#include "datagen/mesh.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Builds the animated scene as a complete 3DS byte stream in memory. Objects, cameras and lights
// are first described as records whose motion is a function from frame number to value.
// scene_3ds_bytes then writes them twice, once as static editor data and once as keyframer nodes
// sampled at fixed steps. The two halves are tied together by names, and child nodes find their
// parent by number, so the order of the records matters. All output goes through one chunk_writer,
// whose begin and end calls must nest.
constexpr double PI = 3.14159265358979323846;
// Works out as 1298 + 2 + 100 = 1400. The loop closes at frame 1300; the keys at 1350 and 1400
// keep that key away from the end of the track.
constexpr int LAST_KEY_FRAME = SCENE_END_FRAME + 2 + 2 * SCENE_KEY_STEP;
constexpr double RING_ROAD_RADIUS = 320.0;
constexpr int RING_COUNT = 8;

// Phase of the loop at a frame: 0..2 pi over SCENE_LOOP_FRAMES.
double phase(int frame) { return 2.0 * PI * (double)frame / SCENE_LOOP_FRAMES; }

// The name is the only link to the meshes: object_def::mats repeats it, and nothing here checks
// that the two agree.
struct material_def {
    const char* name;
    uint8_t ambient[3], diffuse[3], specular[3];
    uint16_t shininess;
};

const material_def materials[] = {
    {"RingMat", {200, 60, 170}, {255, 80, 200}, {255, 255, 255}, 40},
    {"KnotMat", {60, 170, 210}, {80, 215, 255}, {255, 255, 255}, 60},
    {"OrbMat", {220, 160, 60}, {255, 190, 70}, {255, 255, 255}, 30},
    {"FloorA", {60, 40, 120}, {70, 50, 150}, {80, 80, 80}, 10},
    {"FloorB", {20, 20, 50}, {30, 28, 70}, {80, 80, 80}, 10},
};

// One mesh and its keyframer node. A 3DS reader takes matrix_origin and pivot off the vertices
// before it adds the node position, so the three must balance. For a ring the origin lies at
// height -11 and the pivot at +11, which gives a rest height of 0.
struct object_def {
    std::string name;
    mesh m;
    std::vector<const char*> mats; // mesh_face::material indexes this list
    vec3d matrix_origin;           // translation row of the mesh matrix
    vec3d pivot;
    int parent; // node index, -1 for top level
    std::function<vec3d(int)> path; // node position at a frame (relative to the parent node)
};

// Rotation taking local z to the ring road's tangent at angle th, local x to up and y outwards.
vec3d ring_frame(vec3d p, double th)
{
    // The axes have unit length and up cross out gives tan, so this is a pure rotation and the
    // winding of the faces survives. At th = 0 the point (60, 0, 0) goes to (0, 0, 60).
    vec3d up = {0, 0, 1}, out = {std::cos(th), std::sin(th), 0}, tan = {-std::sin(th), std::cos(th), 0};
    return v_add(v_mul(up, p.x), v_add(v_mul(out, p.y), v_mul(tan, p.z)));
}

// A colour property is a chunk within a chunk: the outer id names the property, and the inner
// 0x0011 says that three bytes follow.
void write_color24(chunk_writer& w, uint16_t id, const uint8_t c[3])
{
    chunk_begin(w, id);
    chunk_begin(w, 0x0011);
    chunk_u8(w, c[0]);
    chunk_u8(w, c[1]);
    chunk_u8(w, c[2]);
    chunk_end(w);
    chunk_end(w);
}

// Same nesting as write_color24, with a 16-bit whole percentage inside.
void write_percent(chunk_writer& w, uint16_t id, uint16_t pct)
{
    chunk_begin(w, id);
    chunk_begin(w, 0x0030);
    chunk_u16(w, pct);
    chunk_end(w);
    chunk_end(w);
}

// Writes the inner chunk alone. The caller opens the chunk around it, as the ambient colour and
// the lights do.
void write_color_f(chunk_writer& w, double r, double g, double b)
{
    chunk_begin(w, 0x0010);
    chunk_float(w, (float)r);
    chunk_float(w, (float)g);
    chunk_float(w, (float)b);
    chunk_end(w);
}

void write_material(chunk_writer& w, const material_def& m)
{
    chunk_begin(w, 0xAFFF);
    chunk_begin(w, 0xA000);
    chunk_name(w, m.name);
    chunk_end(w);
    write_color24(w, 0xA010, m.ambient);
    write_color24(w, 0xA020, m.diffuse);
    write_color24(w, 0xA030, m.specular);
    write_percent(w, 0xA040, m.shininess);
    write_percent(w, 0xA041, 20);
    write_percent(w, 0xA050, 0);
    chunk_end(w);
}

// Vertices are stored where they stand in the scene; the matrix only tells a reader where the
// local origin lies. Material and smoothing groups belong inside the face array, so that chunk
// stays open until both are written. Counts and face indices have 16 bits, so a mesh must stay
// within 65535 vertices and 65535 faces.
void write_mesh_object(chunk_writer& w, const object_def& o)
{
    chunk_begin(w, 0x4000);
    chunk_name(w, o.name);
    chunk_begin(w, 0x4100);
    chunk_begin(w, 0x4110);
    chunk_u16(w, (uint16_t)o.m.pos.size());
    for (const vec3d& p : o.m.pos) {
        chunk_float(w, (float)p.x);
        chunk_float(w, (float)p.y);
        chunk_float(w, (float)p.z);
    }
    chunk_end(w);
    chunk_begin(w, 0x4140);
    // The count is that of the vertex list, so u and v need one entry for each vertex.
    chunk_u16(w, (uint16_t)o.m.pos.size());
    for (size_t i = 0; i < o.m.pos.size(); ++i) {
        chunk_float(w, (float)o.m.u[i]);
        chunk_float(w, (float)o.m.v[i]);
    }
    chunk_end(w);
    chunk_begin(w, 0x4160); // axes stay the identity; the translation row is the local origin
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float a : axes)
        chunk_float(w, a);
    chunk_float(w, (float)o.matrix_origin.x);
    chunk_float(w, (float)o.matrix_origin.y);
    chunk_float(w, (float)o.matrix_origin.z);
    chunk_end(w);
    chunk_begin(w, 0x4120);
    chunk_u16(w, (uint16_t)o.m.faces.size());
    for (const mesh_face& f : o.m.faces) {
        chunk_u16(w, f.a);
        chunk_u16(w, f.b);
        chunk_u16(w, f.c);
        // Relies on flags of 0 or 1: ab and ca set with bc clear gives 4 + 1 = 5.
        chunk_u16(w, (uint16_t)((f.ab << 2) | (f.bc << 1) | f.ca)); // 3DS edge bits: AB 4, BC 2, CA 1
    }
    // Each material gets one group that lists faces by their place in the face array, so the faces
    // are scanned once per material. A face whose index is not below mats.size() lands in no
    // group.
    for (size_t mi = 0; mi < o.mats.size(); ++mi) {
        std::vector<uint16_t> list;
        for (size_t fi = 0; fi < o.m.faces.size(); ++fi)
            if (o.m.faces[fi].material == mi)
                list.push_back((uint16_t)fi);
        if (list.empty())
            continue;
        chunk_begin(w, 0x4130);
        chunk_name(w, o.mats[mi]);
        chunk_u16(w, (uint16_t)list.size());
        for (uint16_t f : list)
            chunk_u16(w, f);
        chunk_end(w);
    }
    chunk_begin(w, 0x4150); // smoothing groups: none, every face flat
    for (size_t fi = 0; fi < o.m.faces.size(); ++fi)
        chunk_u32(w, 0);
    chunk_end(w);
    chunk_end(w); // face array
    chunk_end(w); // triangle object
    chunk_end(w); // object block
}

// Functions of the frame, like object_def::path. The field of view is in degrees; its track stores
// it so, while the editor block needs a lens length.
struct camera_def {
    const char* name;
    std::function<vec3d(int)> eye, target;
    std::function<double(int)> fov, roll;
};

// The colour function returns red, green and blue in x, y and z.
struct light_def {
    const char* name;
    std::function<vec3d(int)> pos;
    std::function<vec3d(int)> colour;
};

// Lens in millimetres for a field of view in degrees (43.2 mm film diagonal).
double lens_for_fov(double fov) { return 21.6 / std::tan(fov * 0.5 * PI / 180.0); }

// Fourteen bytes: 2 of flags, 8 of zeros and 4 for the key count. The count must equal the number
// of keys that follow, since a reader steps through them by it.
void track_header(chunk_writer& w, int keys)
{
    chunk_u16(w, 0); // flags
    for (int i = 0; i < 4; ++i)
        chunk_u16(w, 0);
    chunk_u32(w, (uint32_t)keys);
}

// The zero flag word promises that no spline values follow, so the caller must write the key's
// data straight after it.
void key_header(chunk_writer& w, int frame)
{
    chunk_u32(w, (uint32_t)frame);
    chunk_u16(w, 0); // no spline parameters: tension, continuity, bias and eases all 0
}

// Gives 1400 / 50 + 1 = 29 keys, at frames 0, 50 and so on to 1400. The loop length must stay a
// multiple of the key step, or frame 1300, where the loop closes, would have no key.
int key_count() { return LAST_KEY_FRAME / SCENE_KEY_STEP + 1; }

// Holds 14 + 29 * 18 = 536 bytes of track data, as each key is a 6-byte header and three floats.
void write_pos_track(chunk_writer& w, const std::function<vec3d(int)>& f)
{
    chunk_begin(w, 0xB020);
    track_header(w, key_count());
    for (int k = 0; k < key_count(); ++k) {
        int frame = k * SCENE_KEY_STEP;
        vec3d p = f(frame);
        key_header(w, frame);
        chunk_float(w, (float)p.x);
        chunk_float(w, (float)p.y);
        chunk_float(w, (float)p.z);
    }
    chunk_end(w);
}

// Motion between keys is left to the player. The fastest term in the scene, 8 * phase in the roll
// of Camera03, swings once in 150 frames and so gets just three keys.
void write_scalar_track(chunk_writer& w, uint16_t id, const std::function<double(int)>& f)
{
    chunk_begin(w, id);
    track_header(w, key_count());
    for (int k = 0; k < key_count(); ++k) {
        int frame = k * SCENE_KEY_STEP;
        key_header(w, frame);
        chunk_float(w, (float)f(frame));
    }
    chunk_end(w);
}

void write_colour_track(chunk_writer& w, const std::function<vec3d(int)>& f)
{
    chunk_begin(w, 0xB025);
    track_header(w, key_count());
    for (int k = 0; k < key_count(); ++k) {
        int frame = k * SCENE_KEY_STEP;
        vec3d c = f(frame);
        key_header(w, frame);
        chunk_float(w, (float)c.x);
        chunk_float(w, (float)c.y);
        chunk_float(w, (float)c.z);
    }
    chunk_end(w);
}

// Leaves the node chunk open: the caller adds its tracks and then ends it with one chunk_end.
// Children name their parent by id, and a negative parent is stored as 0xFFFF for top level.
void node_begin(chunk_writer& w, uint16_t tag, int id, const std::string& name, int parent)
{
    chunk_begin(w, tag);
    chunk_begin(w, 0xB030);
    chunk_u16(w, (uint16_t)id);
    chunk_end(w);
    chunk_begin(w, 0xB010);
    chunk_name(w, name);
    chunk_u16(w, 0);
    chunk_u16(w, 0);
    chunk_u16(w, parent < 0 ? 0xFFFF : (uint16_t)parent);
    chunk_end(w);
}

// The order fixes the node numbers: rings 1 to 8, knot 9, orbs 10 to 13, floor 14. An object
// inserted before the knot must also be counted in knot_node, or the orbs hang on the wrong
// parent.
std::vector<object_def> scene_objects()
{
    std::vector<object_def> objs;
    for (int k = 0; k < RING_COUNT; ++k) {
        // The half step puts the first ring at 22.5 degrees and the others 45 apart, so angle 0
        // lies midway between two rings.
        double th = 2 * PI * (k + 0.5) / RING_COUNT;
        object_def o;
        o.name = "Torus" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1);
        o.m = mesh_torus(60.0, 11.0, 32, 12);
        // Turn about the mesh's own origin first and move afterwards; the other way round, the
        // turn would swing the ring off its place.
        for (vec3d& p : o.m.pos)
            p = ring_frame(p, th);
        vec3d centre = {RING_ROAD_RADIUS * std::cos(th), RING_ROAD_RADIUS * std::sin(th), 0};
        mesh_translate(o.m, centre);
        o.mats = {"RingMat"};
        o.matrix_origin = v_add(centre, {0, 0, -11}); // local origin on the ring's underside
        o.pivot = {0, 0, 11};
        o.parent = -1;
        vec3d rest = v_add(o.matrix_origin, o.pivot);
        // rest and k are captured by value because o is moved away and the path is called long
        // after this loop. Each ring bobs twice per loop, 45 degrees of swing ahead of the ring
        // before it.
        o.path = [rest, k](int f) {
            return v_add(rest, {0, 0, 9.0 * std::sin(2 * phase(f) + k * PI / 4)});
        };
        objs.push_back(std::move(o));
    }
    {
        object_def o;
        o.name = "Knot01";
        o.m = mesh_torus_knot(2, 3, 38.0, 17.0, 128, 8);
        o.mats = {"KnotMat"};
        o.matrix_origin = {0, 0, 10};
        o.pivot = {0, 0, 0}; // parent of the orbs: keep its node frame at its position
        o.parent = -1;
        o.path = [](int f) { return vec3d{0, 0, 10 + 18.0 * std::sin(phase(f))}; };
        objs.push_back(std::move(o));
    }
    int knot_node = 1 + RING_COUNT; // node 0 is the ambient node
    for (int k = 0; k < 4; ++k) {
        object_def o;
        o.name = "Orb0" + std::to_string(k + 1);
        o.m = mesh_torus(16.0, 5.5, 16, 8);
        for (vec3d& p : o.m.pos)
            p = {p.x, p.z, p.y}; // stand the small rings up
        vec3d home = {0, 0, 0};
        o.mats = {"OrbMat"};
        o.matrix_origin = home;
        o.pivot = {2, 0, -3};
        o.parent = knot_node;
        // Orbs with even k circle one way and odd ones the other, twice per loop, 165 to 205 units
        // out. The path is relative to the knot, so they rise and fall with it. Adding pv cancels
        // the pivot that a reader subtracts.
        o.path = [k, pv = o.pivot](int f) {
            double a = (k % 2 ? -2 : 2) * phase(f) + k * PI / 2;
            double r = 185.0 + 20.0 * std::sin(3 * phase(f) + k);
            return v_add(pv, vec3d{r * std::cos(a), r * std::sin(a), 35.0 * std::sin(2 * a + k)});
        };
        objs.push_back(std::move(o));
    }
    {
        object_def o;
        o.name = "Floor01";
        o.m = mesh_checker_disc(760.0, 14, 48);
        // Vertices, matrix origin and path share the height -95; changing one alone would shift
        // the floor.
        mesh_translate(o.m, {0, 0, -95});
        o.mats = {"FloorA", "FloorB"};
        o.matrix_origin = {0, 0, -95};
        o.pivot = {0, 0, 0};
        o.parent = -1;
        o.path = [](int) { return vec3d{0, 0, -95}; };
        objs.push_back(std::move(o));
    }
    return objs;
}

// Phase is multiplied by whole numbers only, so each value is the same at frames f and f + 1200. A
// factor such as 1.5 would make the picture jump when the show loops; added constants only shift
// the starting point.
std::vector<camera_def> scene_cameras()
{
    std::vector<camera_def> cams;
    // Overview from high up, circling once per loop.
    cams.push_back({"Camera01",
                    [](int f) {
                        double a = phase(f) + 0.6;
                        return vec3d{640 * std::cos(a), 640 * std::sin(a), 330};
                    },
                    [](int) { return vec3d{0, 0, -20}; }, [](int) { return 52.0; },
                    [](int f) { return 4.0 * std::sin(phase(f)); }});
    // Low orbit round the knot, counter to the rings.
    cams.push_back({"Camera02",
                    [](int f) {
                        double a = -phase(f);
                        return vec3d{250 * std::cos(a), 250 * std::sin(a), 40 + 30 * std::sin(2 * phase(f))};
                    },
                    [](int) { return vec3d{0, 0, 10}; },
                    [](int f) { return 62.0 + 8.0 * std::sin(phase(f)); },
                    [](int f) { return 10.0 * std::sin(2 * phase(f)); }});
    // The show's camera: round the ring road once per loop, through every torus.
    cams.push_back({"Camera03",
                    [](int f) {
                        double a = phase(f);
                        // At a ring, a is 22.5 degrees plus a multiple of 45, so sin(4 * a) is 1
                        // or -1 and the formula puts the eye 12 units above or below the road.
                        // With the ring's bob of up to 9, that is at most 21 from its centre.
                        return vec3d{RING_ROAD_RADIUS * std::cos(a), RING_ROAD_RADIUS * std::sin(a),
                                     12.0 * std::sin(4 * a)};
                    },
                    [](int f) {
                        // Looks 0.55 radians ahead, about 31.5 degrees, at a circle 40 units
                        // narrower, so the view turns into the curve.
                        double a = phase(f) + 0.55;
                        double r = RING_ROAD_RADIUS - 40.0;
                        return vec3d{r * std::cos(a), r * std::sin(a), -10.0 + 14.0 * std::sin(4 * a + 1.0)};
                    },
                    [](int f) { return 74.0 + 10.0 * std::sin(3 * phase(f)); },
                    [](int f) { return 22.0 * std::sin(2 * phase(f)) + 8.0 * std::sin(8 * phase(f)); }});
    return cams;
}

// Light01 circles above the scene once per loop; Light02 runs the other way twice, at -160,
// beneath the floor at -95.
std::vector<light_def> scene_lights()
{
    return {
        {"Light01",
         [](int f) {
             double a = phase(f);
             return vec3d{420 * std::cos(a), 420 * std::sin(a), 520};
         },
         [](int) { return vec3d{0.78, 0.66, 0.56}; }},
        {"Light02",
         [](int f) {
             double a = -2 * phase(f) + 2.0;
             return vec3d{380 * std::cos(a), 380 * std::sin(a), -160};
         },
         [](int f) { return vec3d{0.28, 0.34 + 0.06 * std::sin(phase(f)), 0.62}; }},
    };
}

} // namespace

// The same three lists feed the editor and the keyframer half, which keeps names and order in
// agreement. The main chunk stays open until the last chunk_end.
std::vector<uint8_t> scene_3ds_bytes()
{
    std::vector<object_def> objs = scene_objects();
    std::vector<camera_def> cams = scene_cameras();
    std::vector<light_def> lights = scene_lights();

    chunk_writer w;
    chunk_begin(w, 0x4D4D);
    chunk_begin(w, 0x0002);
    chunk_u32(w, 3);
    chunk_end(w);

    chunk_begin(w, 0x3D3D);
    chunk_begin(w, 0x3D3E);
    chunk_u32(w, 3);
    chunk_end(w);
    for (const material_def& m : materials)
        write_material(w, m);
    chunk_begin(w, 0x0100);
    chunk_float(w, 1.0f);
    chunk_end(w);
    chunk_begin(w, 0x2100);
    // The ambient node's track below repeats this colour; change both together.
    write_color_f(w, 0.24, 0.22, 0.30);
    chunk_end(w);
    for (const object_def& o : objs)
        write_mesh_object(w, o);
    for (const light_def& l : lights) {
        chunk_begin(w, 0x4000);
        chunk_name(w, l.name);
        chunk_begin(w, 0x4600);
        vec3d p = l.pos(0);
        chunk_float(w, (float)p.x);
        chunk_float(w, (float)p.y);
        chunk_float(w, (float)p.z);
        vec3d c = l.colour(0);
        write_color_f(w, c.x, c.y, c.z);
        chunk_end(w);
        chunk_end(w);
    }
    for (const camera_def& c : cams) {
        chunk_begin(w, 0x4000);
        chunk_name(w, c.name);
        chunk_begin(w, 0x4700);
        vec3d e = c.eye(0), t = c.target(0);
        for (double v : {e.x, e.y, e.z, t.x, t.y, t.z})
            chunk_float(w, (float)v);
        chunk_float(w, (float)c.roll(0));
        // The editor block wants millimetres: Camera01's 52 degrees become 21.6 / tan(26 degrees),
        // about 44.3.
        chunk_float(w, (float)lens_for_fov(c.fov(0)));
        chunk_end(w);
        chunk_end(w);
    }
    chunk_end(w); // editor

    chunk_begin(w, 0xB000);
    chunk_begin(w, 0xB00A);
    chunk_u16(w, 5);
    chunk_name(w, "XTORINS4");
    chunk_u32(w, (uint32_t)SCENE_END_FRAME);
    chunk_end(w);
    chunk_begin(w, 0xB008);
    chunk_u32(w, (uint32_t)SCENE_START_FRAME);
    chunk_u32(w, (uint32_t)SCENE_END_FRAME);
    chunk_end(w);
    chunk_begin(w, 0xB009);
    chunk_u32(w, (uint32_t)SCENE_START_FRAME);
    chunk_end(w);

    // Numbers the nodes in writing order. The ambient node must take 0, because knot_node counts
    // from it. A camera uses two numbers, so cameras hold 15 to 20 and lights 21 and 22.
    int id = 0;
    node_begin(w, 0xB001, id++, "$AMBIENT$", -1);
    write_colour_track(w, [](int) { return vec3d{0.24, 0.22, 0.30}; });
    chunk_end(w);
    for (const object_def& o : objs) {
        node_begin(w, 0xB002, id++, o.name, o.parent);
        chunk_begin(w, 0xB013);
        chunk_float(w, (float)o.pivot.x);
        chunk_float(w, (float)o.pivot.y);
        chunk_float(w, (float)o.pivot.z);
        chunk_end(w);
        write_pos_track(w, o.path);
        chunk_begin(w, 0xB021); // one key, no turn: the meshes move but keep their attitude
        track_header(w, 1);
        key_header(w, 0);
        // Angle 0, then the axis (0, 0, 1), which has a length although nothing turns.
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
            chunk_float(w, v);
        chunk_end(w);
        chunk_begin(w, 0xB022);
        track_header(w, 1);
        key_header(w, 0);
        for (float v : {1.0f, 1.0f, 1.0f})
            chunk_float(w, v);
        chunk_end(w);
        chunk_end(w);
    }
    for (const camera_def& c : cams) {
        node_begin(w, 0xB003, id++, c.name, -1);
        write_pos_track(w, c.eye);
        write_scalar_track(w, 0xB023, c.fov);
        write_scalar_track(w, 0xB024, c.roll);
        chunk_end(w);
        // The target is a node of its own under the camera's name; only the tag tells the two
        // apart.
        node_begin(w, 0xB004, id++, c.name, -1);
        write_pos_track(w, c.target);
        chunk_end(w);
    }
    for (const light_def& l : lights) {
        node_begin(w, 0xB005, id++, l.name, -1);
        write_pos_track(w, l.pos);
        write_colour_track(w, l.colour);
        chunk_end(w);
    }
    chunk_end(w); // keyframer
    chunk_end(w); // main
    return w.bytes;
}
