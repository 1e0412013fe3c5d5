// The demo's frame with its stand-in show (tinted moving gradients on the show's
// real part times): lets the frame's end-to-end tests tell the parts apart.
#include "frame/demo_entry.h"
#include "frame/demo_options.h"
#include "frame/placeholder_show.h"

int main(int argc, char** argv)
{
    demo_options options;
    switch (demo_parse_options(argc, argv, options)) {
    case options_result::exit_ok:
        return 0;
    case options_result::bad_usage:
        return 2;
    case options_result::run:
        break;
    }
    return WinMain(options, placeholder_show());
}
