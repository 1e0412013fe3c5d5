// demotool mkdata DIR [--sheet FILE]: writes the whole demo data set.
#include "command.h"

#include "datagen/mkdata.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Empty strings stand for "not given" for both paths, so an empty DIR argument is treated as
// missing.
int run(int argc, char** argv)
{
    std::string dir, sheet;
    for (int i = 1; i < argc; ++i) {
        // Only the two-argument form is known here; "--sheet=FILE" falls through to the unknown
        // option error. The argument after --sheet is taken as the file name even when it begins
        // with a dash.
        if (!std::strcmp(argv[i], "--sheet")) {
            if (i + 1 >= argc) {
                return demotool_usage_error("mkdata", "--sheet needs a file name");
            }
            sheet = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return demotool_usage_error("mkdata", std::string("unknown option '") + argv[i] + "'");
        } else if (dir.empty()) {
            dir = argv[i];
        } else {
            return demotool_usage_error("mkdata", "one DIR only");
        }
    }
    if (dir.empty())
        return demotool_usage_error("mkdata", "missing DIR");
    mkdata_report report;
    // Without --sheet the sheet path is passed empty. The report is read only after success, when
    // the totals are printed.
    if (!mkdata_write(dir, sheet, &report))
        return EXIT_BAD_INPUT;
    std::printf("mkdata: %d files, %llu bytes in %.1f s\n", report.files,
                (unsigned long long)report.bytes, report.seconds);
    return 0;
}

demotool_register reg{{"mkdata", "mkdata DIR [--sheet FILE]",
                       "Writes the whole data set of the show into DIR, the same bytes every run, and\n"
                       "prints how many files and bytes. --sheet FILE also writes a contact sheet PNG of\n"
                       "every picture and texture.\n",
                       run}};

} // namespace
