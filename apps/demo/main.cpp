// demo: the show. The frame (src/frame/) owns the entry routine; the timeline
// (src/timeline/) gives it the show.
#include "frame/demo_entry.h"
#include "timeline/show_parts.h"

int main(int argc, char** argv) { return demo_main(argc, argv, demo_show()); }
