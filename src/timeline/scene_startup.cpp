// 3D start-up: viewport constants and render modes, the scene, the renderer.
#include "timeline/show.h"

bool show_3d_startup(show_assets&, std::string&) { return true; }
