// The renderer fed with whatever the 3DS loader makes of any bytes: the scene
// is prepared as the show prepares its scenes, animated a few steps and drawn
// through its first camera into a 512 x 288 frame.
#include "image/gtex.h"
#include "loaders/sceneloader_3ds.h"
#include "math/vector3d.h"
#include "render/clip.h"
#include "render/context.h"
#include "render/modes.h"
#include "scene/vescene.h"

#include <cstddef>
#include <cstdint>

namespace {

// The renderer as the show sets it up for its frame (see demotool scene).
gtex renderer_setup()
{
    render_init(FRAME_WIDTH, FRAME_HEIGHT);
    render_init_modes();
    render_set_clip_rect(1, FRAME_WIDTH, FRAME_HEIGHT, 0);
    const float right = FRAME_WIDTH - 0.01f, bottom = FRAME_HEIGHT - 0.01f;
    vector3d tl(1, 0.01f, 0), tr(right, 0.01f, 0), br(right, bottom, 0), bl(1, bottom, 0);
    render_set_screen_clip(&tl, &tr, &br, &bl);
    vector3d near_p(0, 0, -0.000001f), far_p(0, 0, -2000000.0f);
    render_set_depth_clip(&near_p, &far_p);
    return gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const gtex frame = renderer_setup();
    vescene scene;
    scene.set_width(FRAME_WIDTH);
    scene.set_height(FRAME_HEIGHT);
    scene.set_render_mode(0x24);
    sceneloader_3ds loader;
    if (!loader.load_stream(&scene, data, size) || scene.camera_count == 0)
        return 0;
    if (!vescene_startup_prepare(&scene, 0))
        return 0;
    for (int step = 0; step < 3; ++step) {
        scene.animate();
        zbuffer_clear();
        scene.render(frame.pixels);
    }
    return 0;
}
