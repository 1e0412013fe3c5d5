// The renderer fed with whatever the 3DS loader makes of any bytes: the scene
// is prepared as the show prepares its scenes, animated a few steps and drawn
// through its first camera into a 512 x 288 frame.
#include "image/gtex.h"
#include "loaders/sceneloader_3ds.h"
#include "render/frame_setup.h"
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
    render_init_modes();
    render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT);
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
