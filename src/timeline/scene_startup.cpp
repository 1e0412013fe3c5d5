// 3D start-up of the show: render modes, the scene with its preparation, and the
// renderer's viewport, clip rectangle, screen window and depth window.
#include "frame/data_dir.h"
#include "log/log.h"
#include "math/vector3d.h"
#include "render/clip.h"
#include "render/context.h"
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

    render_init(FRAME_WIDTH, FRAME_HEIGHT);
    render_set_clip_rect(1, FRAME_WIDTH, FRAME_HEIGHT, 0);
    // The screen window's far corners sit a hundredth inside the frame.
    const float right = static_cast<float>(FRAME_WIDTH - 0.01);
    const float bottom = static_cast<float>(FRAME_HEIGHT - 0.01);
    const vector3d top_left(1, 0.01f, 0), top_right(right, 0.01f, 0);
    const vector3d bottom_right(right, bottom, 0), bottom_left(1, bottom, 0);
    render_set_screen_clip(&top_left, &top_right, &bottom_right, &bottom_left);
    const vector3d near_point(0, 0, -0.000001f), far_point(0, 0, -2000000);
    render_set_depth_clip(&near_point, &far_point);
    return true;
}
