// The pointer over a console: input for viewers and tools built on the library
// (the show itself reads only keys, ptc.h). The console's event pump
// (console::key) keeps the pointer up to date, so a program reads it once per
// frame after its key handling.
#pragma once
#include "platform/ptc.h"
#include "platform/viewport.h"

namespace ptc {

struct mouse_state {
    int x, y;    // console pixel under the pointer, inside the console
    bool inside; // the pointer is over the shown picture; x and y are 0 otherwise
    bool left;   // left button held
    bool right;  // right button held
};

// The pointer over console c as of the last event pump. A headless console, a
// closed one and a pointer outside the picture give inside false; buttons are
// reported wherever the pointer is while the window has it.
mouse_state mouse(const console& c);

// An output pixel (px, py) (drawable pixels, as viewport_fit measures them) to
// the console pixel of a width x height console shown through v; false, with
// *x and *y untouched, outside the shown picture.
bool mouse_console_point(const viewport& v, int width, int height, int px, int py, int* x, int* y);

} // namespace ptc
