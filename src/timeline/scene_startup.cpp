// 3D start-up of the show: render modes, the scene with its preparation, and the
// renderer's viewport, clip rectangle, screen window and depth window.
#include "frame/data_dir.h"
#include "log/log.h"
#include "render/context.h"
#include "render/frame_setup.h"
#include "render/modes.h"
#include "scene/vescene.h"
#include "timeline/show.h"

namespace {

constexpr const char* SCENE_FILE = SHOW_SCENE_FILE;
constexpr int SCENE_CAMERA = SHOW_SCENE_CAMERA;

} // namespace

bool show_3d_startup(show_assets& s, std::string& error)
{
    render_init_modes();

    s.scene = new vescene();
    const std::string path = data_path(SCENE_FILE);
    log_clear_critical();
    if (!vescene_startup(s.scene, path.c_str(), SCENE_CAMERA)) {
        error = path + ": the scene could not be loaded";
        if (*log_last_critical() != '\0')
            error += std::string(" (") + log_last_critical() + ")";
        return false;
    }

    render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT);
    return true;
}
