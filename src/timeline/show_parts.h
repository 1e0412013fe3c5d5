// The demo's show for the frame loop (frame/part.h).
#pragma once
#include "frame/part.h"

const show& demo_show();
