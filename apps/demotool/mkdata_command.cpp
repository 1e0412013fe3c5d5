// demotool mkdata DIR [--sheet FILE]: writes the whole demo data set.
#include "command.h"

#include "datagen/mkdata.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int run(int argc, char** argv)
{
    std::string dir, sheet;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sheet")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "demotool mkdata: --sheet needs a file name\n");
                return EXIT_USAGE;
            }
            sheet = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            std::fprintf(stderr, "demotool mkdata: unknown option '%s'\n", argv[i]);
            return EXIT_USAGE;
        } else if (dir.empty()) {
            dir = argv[i];
        } else {
            std::fprintf(stderr, "demotool mkdata: more than one folder given\n");
            return EXIT_USAGE;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: demotool mkdata DIR [--sheet FILE]\n");
        return EXIT_USAGE;
    }
    mkdata_report report;
    if (!mkdata_write(dir, sheet, &report))
        return EXIT_BAD_INPUT;
    std::printf("mkdata: %d files, %llu bytes in %.1f s\n", report.files,
                (unsigned long long)report.bytes, report.seconds);
    return 0;
}

demotool_register reg{{"mkdata", "mkdata DIR [--sheet FILE]", run}};

} // namespace
