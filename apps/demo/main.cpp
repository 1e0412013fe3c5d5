// demo: the show. The frame (src/frame/) owns the entry routine; this is the
// command line in front of it.
#include "frame/demo_entry.h"
#include "frame/demo_options.h"
#include "timeline/show_parts.h"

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
    return WinMain(options, demo_show());
}
