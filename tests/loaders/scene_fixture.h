// The 3DS fixture shared by the loader suites: a small but complete scene written
// with the project's own chunk writer.
#pragma once
#include <initializer_list>

#include "support/chunk3ds_writer.h"

namespace fixture3ds {

inline void colour24(chunk3ds_writer& w, uint16_t id, int r, int g, int b)
{
    w.begin(id);
    w.begin(0x0011);
    w.u8(static_cast<uint8_t>(r));
    w.u8(static_cast<uint8_t>(g));
    w.u8(static_cast<uint8_t>(b));
    w.end();
    w.end();
}

inline void percent(chunk3ds_writer& w, uint16_t id, int pct)
{
    w.begin(id);
    w.begin(0x0030);
    w.u16(static_cast<uint16_t>(pct));
    w.end();
    w.end();
}

inline void material(chunk3ds_writer& w, const char* name, int transparency, const char* texmap)
{
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.cstring(name);
    w.end();
    colour24(w, 0xA010, 10, 20, 30);
    colour24(w, 0xA020, 200, 0, 0);
    colour24(w, 0xA030, 255, 255, 255);
    percent(w, 0xA040, 50);
    percent(w, 0xA041, 12);
    percent(w, 0xA050, transparency);
    if (texmap != nullptr) {
        w.begin(0xA200);
        w.begin(0x0030);
        w.u16(75);
        w.end();
        w.begin(0xA300);
        w.cstring(texmap);
        w.end();
        w.begin(0xA354);
        w.f32(2.0f);
        w.end();
        w.end();
    }
    w.end();
}

inline void camera(chunk3ds_writer& w, const char* name, std::initializer_list<float> values)
{
    w.begin(0x4000);
    w.cstring(name);
    w.begin(0x4700);
    w.floats(values);
    w.begin(0x4720); // camera ranges: a sub-chunk after the camera's data
    w.floats({1.0f, 1000.0f});
    w.end();
    w.end();
    w.end();
}

inline void node_header(chunk3ds_writer& w, const char* name, uint16_t parent)
{
    w.begin(0xB010);
    w.cstring(name);
    w.u16(0x4000);
    w.u16(0);
    w.u16(parent);
    w.end();
}

inline void track_header(chunk3ds_writer& w, uint16_t id, uint16_t keys)
{
    w.begin(id);
    w.u16(0); // flags
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(keys);
    w.u16(0);
}

inline void key_head(chunk3ds_writer& w, uint16_t frame, uint16_t spline)
{
    w.u16(frame);
    w.u16(0);
    w.u16(spline);
}

inline void scalar_track(chunk3ds_writer& w, uint16_t id, uint16_t frame, float value)
{
    track_header(w, id, 1);
    key_head(w, frame, 0);
    w.f32(value);
    w.end();
}

inline void pos_track1(chunk3ds_writer& w, float x, float y, float z)
{
    track_header(w, 0xB020, 1);
    key_head(w, 0, 0);
    w.floats({x, y, z});
    w.end();
}

// Main chunk with version, an editor (ambient, materials, a mesh with a matrix,
// texture vertices, a smoothing group and material groups inside its face array,
// a spotlight with shadows, three cameras, an unknown chunk) and a keyframer with a
// node tree, dummy instances and every kind of track.
inline chunk3ds_writer build()
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x0002);
    w.u32(3);
    w.end();
    w.begin(0x3D3D);
    w.begin(0x3D3E);
    w.u32(3);
    w.end();
    w.begin(0x0100);
    w.f32(1.0f);
    w.end();
    w.begin(0x1200);
    w.begin(0x0010);
    w.floats({0.1f, 0.1f, 0.1f});
    w.end();
    w.end();
    w.begin(0x2100);
    w.begin(0x0010);
    w.floats({0.2f, 0.3f, 0.4f});
    w.end();
    w.end();
    material(w, "red", 40, "tex.tga");
    material(w, "blue", 0, nullptr);

    w.begin(0x4000);
    w.cstring("box");
    w.begin(0x4100);
    w.begin(0x4110);
    w.u16(4);
    w.floats({1, 2, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0});
    w.end();
    w.begin(0x4140);
    w.u16(4);
    w.floats({0, 0, 1, 0, 0.5f, 0.5f, 0.25f, 0.75f});
    w.end();
    w.begin(0x4120);
    w.u16(2);
    w.u16(0); w.u16(1); w.u16(2); w.u16(7);
    w.u16(0); w.u16(2); w.u16(3); w.u16(0);
    w.begin(0x4150); // smoothing groups, one u32 per face
    w.u32(1);
    w.u32(1);
    w.end();
    w.begin(0x4130);
    w.cstring("red");
    w.u16(1);
    w.u16(1);
    w.end();
    w.begin(0x4130);
    w.cstring("later");
    w.u16(1);
    w.u16(0);
    w.end();
    w.end(); // face array
    w.begin(0x4160);
    w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30});
    w.end();
    w.end(); // tri object
    w.begin(0x4010);
    w.end();
    w.end(); // object block

    w.begin(0x4000);
    w.cstring("lamp");
    w.begin(0x4600);
    w.floats({1, 2, 3});
    w.begin(0x0010);
    w.floats({1.0f, 0.5f, 0.25f});
    w.end();
    w.begin(0x4610);
    w.floats({5, 6, 7, 30, 45});
    w.end();
    w.begin(0x4630);
    w.end();
    w.end();
    w.end();

    camera(w, "cam", {0, -100, 50, 0, 0, 0, 0, 35});
    camera(w, "cam2", {10, 0, 0, 0, 0, 0, 5, 50});
    camera(w, "cam3", {0, 0, 10, 0, 0, 0, 0, 28});
    material(w, "later", 100, nullptr);
    w.begin(0x1234); // unknown to the editor
    w.u32(0xDEADBEEF);
    w.end();
    w.end(); // editor

    w.begin(0xB000);
    w.begin(0xB00A);
    w.u16(5);
    w.cstring("MAXSCENE");
    w.u32(100);
    w.end();
    w.begin(0xB008);
    w.u32(0);
    w.u32(100);
    w.end();
    w.begin(0xB009);
    w.u32(0);
    w.end();

    w.begin(0xB002); // node 0: the box, a root
    w.begin(0xB030);
    w.u16(0);
    w.end();
    node_header(w, "box", 0xFFFF);
    w.begin(0xB013);
    w.floats({4, 5, 6});
    w.end();
    track_header(w, 0xB020, 2);
    key_head(w, 0, 0x0001);
    w.f32(0.5f); // tension only
    w.floats({1, 2, 3});
    key_head(w, 100, 0x0018);
    w.floats({0.25f, 0.75f}); // ease to, ease from
    w.floats({7, 8, 9});
    w.end();
    track_header(w, 0xB021, 2);
    key_head(w, 0, 0);
    w.floats({0.5f, 0, 0, 1});
    key_head(w, 50, 0);
    w.floats({0.25f, 0, 0, 1});
    w.end();
    track_header(w, 0xB022, 1);
    key_head(w, 0, 0);
    w.floats({1, 1, 1});
    w.end();
    w.end();

    w.begin(0xB002); // node 1: a dummy under the box
    node_header(w, "$$$DUMMY", 0);
    w.begin(0xB011);
    w.cstring("dummy01");
    w.end();
    w.end();

    w.begin(0xB003); // node 2: camera
    node_header(w, "cam", 0xFFFF);
    pos_track1(w, 0, -100, 50);
    scalar_track(w, 0xB023, 0, 45.0f);
    scalar_track(w, 0xB024, 0, 5.0f);
    w.end();
    w.begin(0xB004); // node 3: camera target
    node_header(w, "cam", 0xFFFF);
    pos_track1(w, 0, 0, 0);
    w.end();
    w.begin(0xB005); // node 4: light under the box
    node_header(w, "lamp", 0);
    track_header(w, 0xB025, 1);
    key_head(w, 0, 0);
    w.floats({1, 1, 1});
    w.end();
    w.end();
    w.begin(0xB007); // node 5: spotlight
    node_header(w, "lamp", 0xFFFF);
    scalar_track(w, 0xB027, 0, 30.0f);
    scalar_track(w, 0xB028, 0, 45.0f);
    w.end();
    w.begin(0xB001); // node 6: ambient
    node_header(w, "$AMBIENT$", 0xFFFF);
    w.end();
    w.begin(0xB006); // node 7: light target
    node_header(w, "lamp", 0xFFFF);
    w.end();
    w.begin(0xB002); // node 8: a dummy instance of a mesh that exists
    node_header(w, "$$$DUMMY", 0);
    w.begin(0xB011);
    w.cstring("box");
    w.end();
    w.end();
    w.begin(0xB002); // node 9: morph track
    node_header(w, "morpher", 0xFFFF);
    track_header(w, 0xB026, 1);
    key_head(w, 0, 0);
    w.cstring("box");
    w.end();
    w.end();
    w.end(); // keyframer
    w.end(); // main
    return w;
}

// A white triangle filling the middle of the view of camera "eye", which the
// keyframer places at (0, 0, 100) looking at the origin with a 90 degree view.
// File coordinates are Z-up: (x, y, z) in the file is (x, z, y) in the scene.
inline chunk3ds_writer build_view()
{
    chunk3ds_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    w.begin(0x2100);
    w.begin(0x0010);
    w.floats({1, 1, 1});
    w.end();
    w.end();
    w.begin(0x4000);
    w.cstring("wall");
    w.begin(0x4100);
    w.begin(0x4110);
    w.u16(3);
    w.floats({-50, 0, -50, -50, 0, 100, 100, 0, -50});
    w.end();
    w.begin(0x4120);
    w.u16(1);
    w.u16(0); w.u16(1); w.u16(2); w.u16(0);
    w.end();
    w.end();
    w.end();
    camera(w, "eye", {0, 100, 0, 0, 0, 0, 0, 35});
    w.end();
    w.begin(0xB000);
    w.begin(0xB008);
    w.u32(0);
    w.u32(10);
    w.end();
    w.begin(0xB003);
    node_header(w, "eye", 0xFFFF);
    pos_track1(w, 0, 100, 0);
    scalar_track(w, 0xB023, 0, 90.0f);
    w.end();
    w.begin(0xB004);
    node_header(w, "eye", 0xFFFF);
    pos_track1(w, 0, 0, 0);
    w.end();
    w.end();
    w.end();
    return w;
}

} // namespace fixture3ds
