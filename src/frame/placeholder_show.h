// Stands in for the show's timeline until it lands: the real part sequence and
// times (part one until 147.49 s, the change of music, part two until 276.46 s,
// the end of the show, parts three to six until a key), each part drawing a
// moving gradient of its own tint.
#pragma once
#include "frame/part.h"

const show& placeholder_show();
