// Live reload of the show's files: each is read into a scratch copy first, so a
// file that fails to load leaves what the show has untouched.
#include "classic/asc_loader.h"
#include "classic/object3d.h"
#include "classic/object_transform.h"
#include "frame/data_dir.h"
#include "loaders/image_result.h"
#include "loaders/png.h"
#include "loaders/raw.h"
#include "scene/vescene.h"
#include "timeline/show.h"
#include "timeline/show_rewind.h"

#include <filesystem>
#include <memory>

namespace {

// Finds a changed path in a fixed table and reloads that one file according to its kind.
// show_reload compares normalised paths and hands the matching row to reload, which builds the
// replacement beside the old data and installs it only on success. Images are copied into their
// existing layer and meshes assigned over their existing object, so both stay in place; the scene
// is a new allocation, so no pointer to the old one may be kept across a reload. A picture and its
// alpha file are tied together through the layer they share.
enum class kind { picture, alpha, raw, mesh, scene };

// The member pointers name a slot in whichever show_assets is passed in. reload dereferences them
// unchecked, so picture, alpha and raw rows need `image` and mesh rows need `object`; the scene
// row uses neither.
struct entry {
    const char* name;
    kind what;
    gtex show_assets::*image; // picture, alpha (the picture it is the alpha of), raw
    object3d* show_assets::*object; // mesh
    bool flip;                // raw: stored bottom up
};

// pic_greets and pic_accident each have a picture row and an alpha row, and alpha_of finds the
// second through the shared member.
constexpr entry files[] = {
    {"data/part1/velmar.png", kind::picture, &show_assets::pic_logo, nullptr, false},
    {"data/part1/presents.png", kind::picture, &show_assets::pic_presents, nullptr, false},
    {"data/part1/pelit.png", kind::picture, &show_assets::pic_pelit, nullptr, false},
    {"data/part1/greets.png", kind::picture, &show_assets::pic_greets, nullptr, false},
    {"data/part1/cred.png", kind::picture, &show_assets::pic_cred, nullptr, false},
    {"data/part1/hum.png", kind::picture, &show_assets::pic_hum, nullptr, false},
    {"data/part1/parental-1.png", kind::picture, &show_assets::pic_parental, nullptr, false},
    {"data/part1/cubev.png", kind::picture, &show_assets::pic_cubev, nullptr, false},
    {"data/part1/violence.png", kind::picture, &show_assets::pic_violence, nullptr, false},
    {"data/part1/corvetide2x.png", kind::picture, &show_assets::pic_corvetide, nullptr, false},
    {"data/part1/accident1.png", kind::picture, &show_assets::pic_accident, nullptr, false},
    {"data/part1/greets-1-256.tga", kind::alpha, &show_assets::pic_greets, nullptr, false},
    {"data/part1/accident1-256.tga", kind::alpha, &show_assets::pic_accident, nullptr, false},
    {"data/gfx/sprites/light.tga", kind::raw, &show_assets::spr_light, nullptr, true},
    {"data/part1/tex/texture.tga", kind::raw, &show_assets::tex_texture, nullptr, false},
    {"data/part1/tex/intro1c.tga", kind::raw, &show_assets::tex_intro1c, nullptr, false},
    {"data/part1/tex/cubetex2.tga", kind::raw, &show_assets::tex_cubetex2, nullptr, false},
    {"data/asc/meteor/inside.asc", kind::mesh, nullptr, &show_assets::obj_inside, false},
    {"data/asc/meteor/meteor2.asc", kind::mesh, nullptr, &show_assets::obj_meteor, false},
    {"data/asc/cube.asc", kind::mesh, nullptr, &show_assets::obj_cube, false},
    {SHOW_SCENE_FILE, kind::scene, nullptr, nullptr, false},
};

// Works on the text alone, so "a/./b" equals "a/b", but a relative path does not equal its
// absolute form. Both sides of a comparison must pass through it.
std::string normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The alpha file that goes with a picture, or null.
const char* alpha_of(gtex show_assets::*image)
{
    for (const entry& e : files)
        if (e.what == kind::alpha && e.image == image)
            return e.name;
    return nullptr;
}

// The picture with its alpha file applied into `out` (a copy); false with the reason.
bool read_alpha(gtex& out, const gtex& picture, const char* name, std::string& why)
{
    // `out` is allocated before the load can fail, so the caller has to release it in either case.
    out = gtex_create(picture.width, picture.height, 0);
    gtex_copy(out, picture);
    if (!gtex_try_load_alpha8(out, data_path(name).c_str())) {
        why = image_failure_reason();
        return false;
    }
    return true;
}

// Image kinds leave the switch and share the copy and release at the end. Mesh and scene return
// directly, because they never fill `scratch` and their unique_ptr frees a failed load.
bool reload(show_assets& s, const entry& e, std::string& why)
{
    const std::string path = data_path(e.name);
    // Starts out empty because a failed PNG load still reaches the release at the end.
    gtex scratch{};
    bool ok = false;
    switch (e.what) {
    case kind::picture: {
        ok = gtex_try_load_png(path.c_str(), &scratch, FRAME_WIDTH, FRAME_HEIGHT);
        if (!ok) {
            why = image_failure_reason();
            break;
        }
        if (const char* alpha = alpha_of(e.image)) {
            gtex with_alpha{};
            // The merged copy replaces `scratch` even when the alpha load fails, so one buffer is
            // left to release; `ok` is then false and the new picture is not installed either.
            ok = read_alpha(with_alpha, scratch, alpha, why);
            gtex_release(scratch);
            scratch = with_alpha;
        }
        break;
    }
    case kind::alpha:
        // The colours come from the picture now in the show; only the alpha file is read again.
        ok = read_alpha(scratch, s.*e.image, e.name, why);
        break;
    case kind::raw:
        // The scratch image takes its size from the layer it will replace.
        scratch = gtex_create((s.*e.image).width, (s.*e.image).height, 0);
        ok = gtex_try_load_raw32(scratch, path.c_str());
        if (!ok)
            why = image_failure_reason();
        else if (e.flip)
            gtex_flip_vertical(scratch);
        break;
    case kind::mesh: {
        auto mesh = std::make_unique<object3d>();
        mesh->has_uv = 1;
        if (!object_load_asc(path.c_str(), *mesh)) {
            why = object_load_error();
            return false;
        }
        // The assignment below overwrites the whole object, so the light has to be set on the new
        // mesh first.
        object_set_light(*mesh, 0, -1, -1, 0, 0, 0);
        *(s.*e.object) = *mesh;
        // Rewind keeps its own copies of the objects; without this call the next jump would bring
        // the old mesh back.
        show_rewind_mark_objects(s);
        return true;
    }
    case kind::scene: {
        auto scene = std::make_unique<vescene>();
        if (!vescene_startup(scene.get(), path.c_str(), SHOW_SCENE_CAMERA)) {
            why = "the scene could not be loaded";
            return false;
        }
        // Carries the animation position over, so the new scene goes on from the frame the old one
        // had reached.
        if (s.scene)
            scene->frame = s.scene->frame;
        // The old scene is freed only after the new one has loaded, and release() then hands
        // ownership to s.scene.
        delete s.scene;
        s.scene = scene.release();
        return true;
    }
    }
    // Copying into the existing layer, instead of swapping buffers, leaves the show's own
    // allocation in use.
    if (ok)
        gtex_copy(s.*e.image, scratch);
    gtex_release(scratch);
    return ok;
}

} // namespace

bool show_reload(show_assets& s, const std::string& changed, std::string& line)
{
    const std::string path = normal(changed);
    for (const entry& e : files) {
        const std::string mine = data_path(e.name);
        if (normal(mine) != path)
            continue;
        std::string why;
        // The condition runs before either text is built, so `why` is already filled in when the
        // failure message reads it.
        line = reload(s, e, why) ? "reloaded " + mine : mine + ": " + why + "; the old one is kept";
        return true;
    }
    return false;
}
