// The demo's frame with its stand-in show (tinted moving gradients on the show's
// real part times): lets the frame's end-to-end tests tell the parts apart.
#include "frame/demo_entry.h"
#include "frame/placeholder_show.h"

int main(int argc, char** argv) { return demo_main(argc, argv, placeholder_show()); }
