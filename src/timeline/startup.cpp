// Start-up loading: every table, layer, picture, texture, object and the point
// cloud exist before the first frame, made in this fixed order (the generator's
// crand() sequence and the images' contents depend on it).
#include "classic/asc_loader.h"
#include "frame/data_dir.h"
#include "classic/object3d.h"
#include "classic/object_transform.h"
#include "image/clip.h"
#include "image/plasma.h"
#include "image/tunnel.h"
#include "loaders/image_result.h"
#include "loaders/png.h"
#include "loaders/raw.h"
#include "platform/system.h"
#include "math/crand.h"
#include "scene/vescene.h"
#include "timeline/show.h"

#include <cstdlib>
#include <new>

// Fills one show_assets from the data folder and later gives everything back. show_load runs its
// steps in sequence; the first required one to fail puts a reason in the caller's string and
// returns false, and what was made until then stays in the struct, where show_unload can reach it.
// Small helpers resolve each name through data_path and turn a loader's failure into that reason.
// The work layer may belong to the caller, and work_borrowed carries that fact from loading to
// unloading.
show_assets demo_assets;
// Not touched by loading: start_clip_clock sets its last tick and show_rewind sets both of its
// fields.
clip_clock demo_clip_clock;

namespace {

// 589,824 bytes for each of the two plasma tables.
constexpr int PLASMA_BYTES = 1024 * 576;
constexpr int POINT_COUNT = 250;

// The result is false in every case, so a caller can store the reason and leave in one return
// statement.
bool fail(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// The image loaders give the reason alone; the line names the file too.
bool image_fail(std::string& error, const std::string& path)
{
    // The reason is fetched without naming an image, so ask for it right after the load that
    // failed.
    return fail(error, path + ": " + image_failure_reason());
}

// The names below are the files' places in the data set, read from the chosen
// data folder (data_dir.h).
bool picture(gtex& out, const char* name, std::string& error)
{
    const std::string path = data_path(name);
    if (!gtex_try_load_png(path.c_str(), &out, FRAME_WIDTH, FRAME_HEIGHT))
        return image_fail(error, path);
    return true;
}

bool raw_image(gtex& out, int width, int height, const char* name, std::string& error)
{
    const std::string path = data_path(name);
    // The raw loader is given an existing image, so the layer is made first at the size the caller
    // states.
    out = gtex_create(width, height, 0);
    if (!gtex_try_load_raw32(out, path.c_str()))
        return image_fail(error, path);
    return true;
}

// Writes into an image that must already exist; unlike raw_image it creates none.
bool alpha_image(gtex& out, const char* name, std::string& error)
{
    const std::string path = data_path(name);
    if (!gtex_try_load_alpha8(out, path.c_str()))
        return image_fail(error, path);
    return true;
}

// 250 random points in -127..128 from crand()'s default sequence, x, y, z in turn.
void point_cloud(object3d& o)
{
    // Each point takes three draws, 750 in all, so changing the count or the order shifts every
    // later crand() value. A draw with remainder 200 gives 73.
    for (int i = 0; i < POINT_COUNT; ++i) {
        o.vertices[i].x = static_cast<float>(crand() % 256 - 127);
        o.vertices[i].y = static_cast<float>(crand() % 256 - 127);
        o.vertices[i].z = static_cast<float>(crand() % 256 - 127);
        o.work_vertices[i] = o.vertices[i];
    }
    o.vertex_count = POINT_COUNT;
    // Starts as the identity, so each entry is a valid point index before any sort.
    for (int i = 0; i < POINT_COUNT; ++i)
        o.draw_order[i] = i;
}

bool objects(show_assets& s, std::string& error)
{
    struct entry {
        object3d* object;
        const char* path;
    };
    const entry list[] = {
        {s.obj_inside, "data/asc/meteor/inside.asc"},
        {s.obj_meteor, "data/asc/meteor/meteor2.asc"},
        {s.obj_cube, "data/asc/cube.asc"},
    };
    // Three separate passes: the flag is set on all objects before any file is read, and the
    // lights only once all three have loaded.
    for (const entry& e : list)
        e.object->has_uv = 1;
    for (const entry& e : list)
        if (!object_load_asc(data_path(e.path).c_str(), *e.object))
            return fail(error, object_load_error());
    for (const entry& e : list)
        object_set_light(*e.object, 0, -1, -1, 0, 0, 0);
    return true;
}

} // namespace

bool show_load(show_assets& s, std::string& error, gtex frame)
{
    // Cleared before anything can fail, so an early return cannot leave an old borrowed mark for
    // show_unload.
    s.work_borrowed = false;
    gtex_init_tables();
    gtex_init_tunnel_tables();

    if (!show_3d_startup(s, error))
        return false;

    s.plasma_a = new uint8_t[PLASMA_BYTES];
    s.plasma_b = new uint8_t[PLASMA_BYTES];
    plasma_init_tables(s.plasma_a, s.plasma_b);

    // A clip that cannot be opened is named in one line and the show goes on without it.
    const std::string clip = data_path("data/clip2x.avi");
    system_set_message_subject(clip + "; the show goes on without the clip");
    // The result is not checked, which is what lets loading continue without a clip.
    s.clip_image = clip_open(clip.c_str());
    system_set_message_subject("");

    s.obj_points = new object3d{};
    point_cloud(*s.obj_points);

    // Stored in s before their files are read, so a failed load still leaves them for show_unload
    // to delete.
    s.obj_inside = new object3d{};
    s.obj_meteor = new object3d{};
    s.obj_cube = new object3d{};
    if (!objects(s, error))
        return false;

    for (gtex* layer : {&s.screen, &s.glow, &s.glow_trail, &s.logo_layer, &s.logo_trail})
        *layer = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    // The caller's surface is used only if it has pixels and matches the frame in width, height
    // and pixel count; one mismatch and the show makes its own layer.
    s.work_borrowed = frame.pixels != nullptr && frame.width == FRAME_WIDTH && frame.height == FRAME_HEIGHT &&
                      frame.count == FRAME_WIDTH * FRAME_HEIGHT;
    // A borrowed surface may hold an earlier picture, so it is blacked to match a newly created
    // layer.
    if (s.work_borrowed)
        gtex_fill(s.work = frame, 0);
    else
        s.work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    s.white = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0xFFFFFF);
    s.grey = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0xC0C0C0);

    struct named_picture {
        gtex* image;
        const char* path;
    };
    const named_picture first[] = {
        {&s.pic_logo, "data/part1/velmar.png"},   {&s.pic_presents, "data/part1/presents.png"},
        {&s.pic_pelit, "data/part1/pelit.png"},   {&s.pic_greets, "data/part1/greets.png"},
        {&s.pic_cred, "data/part1/cred.png"},     {&s.pic_hum, "data/part1/hum.png"},
    };
    for (const named_picture& p : first)
        if (!picture(*p.image, p.path, error))
            return false;
    gtex greets_alpha = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    // The result is kept so that the temporary layer is released on both paths before a failure
    // returns.
    const bool greets_loaded = alpha_image(greets_alpha, "data/part1/greets-1-256.tga", error);
    if (greets_loaded)
        gtex_copy_alpha(s.pic_greets, greets_alpha);
    gtex_release(greets_alpha);
    if (!greets_loaded)
        return false;

    if (!raw_image(s.spr_light, 32, 32, "data/gfx/sprites/light.tga", error))
        return false;
    // Only this raw image is flipped; the three 256 x 256 textures keep their files' row order.
    gtex_flip_vertical(s.spr_light);

    const named_picture second[] = {
        {&s.pic_parental, "data/part1/parental-1.png"}, {&s.pic_cubev, "data/part1/cubev.png"},
        {&s.pic_violence, "data/part1/violence.png"},   {&s.pic_corvetide, "data/part1/corvetide2x.png"},
        {&s.pic_accident, "data/part1/accident1.png"},
    };
    for (const named_picture& p : second)
        if (!picture(*p.image, p.path, error))
            return false;
    // Must follow the table above, which loads the picture this alpha goes into.
    if (!alpha_image(s.pic_accident, "data/part1/accident1-256.tga", error))
        return false;

    s.tex_morph = gtex_create(256, 256, 0);
    if (!raw_image(s.tex_texture, 256, 256, "data/part1/tex/texture.tga", error) ||
        !raw_image(s.tex_intro1c, 256, 256, "data/part1/tex/intro1c.tga", error) ||
        !raw_image(s.tex_cubetex2, 256, 256, "data/part1/tex/cubetex2.tga", error))
        return false;
    // Needs tex_texture loaded first. The morph has its own storage, so changing it leaves the
    // source texture intact.
    gtex_copy(s.tex_morph, s.tex_texture);
    return true;
}

void show_unload(show_assets& s)
{
    // Borrowed pixels belong to the caller: the handle is emptied before the loop below would
    // release it.
    if (s.work_borrowed)
        s.work = gtex{};
    for (gtex* image : {&s.screen, &s.work, &s.glow, &s.glow_trail, &s.logo_layer, &s.logo_trail,
                        &s.white, &s.grey, &s.pic_logo, &s.pic_presents, &s.pic_pelit, &s.pic_greets, &s.pic_cred,
                        &s.pic_hum, &s.pic_parental, &s.pic_cubev, &s.pic_violence, &s.pic_corvetide,
                        &s.pic_accident, &s.spr_light, &s.tex_texture, &s.tex_intro1c, &s.tex_cubetex2,
                        &s.tex_morph, &s.clip_image})
        gtex_release(*image);
    // Deleting a null pointer does nothing, so objects a failed load never reached need no test.
    for (object3d* object : {s.obj_inside, s.obj_meteor, s.obj_cube, s.obj_points})
        delete object;
    delete[] s.plasma_a;
    delete[] s.plasma_b;
    delete s.scene;
    // Drops the freed pointers and the borrowed mark, so a second unload frees nothing twice and
    // show_load can fill the struct again.
    s = show_assets{};
}
