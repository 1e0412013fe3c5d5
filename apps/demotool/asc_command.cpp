// demotool asc FILE: load an ASC mesh with U and V and print its name, counts and
// the stored face normals.
#include "classic/asc_loader.h"
#include "command.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

int run(int argc, char** argv)
{
    if (argc < 2)
        return demotool_usage_error("asc", "missing FILE");
    if (argv[1][0] == '-')
        return demotool_usage_error("asc", std::string("unknown option '") + argv[1] + "'");
    if (argc > 2)
        return demotool_usage_error("asc", "one FILE only");
    auto object = std::make_unique<object3d>(); // zeroed, as a static record would be
    object->has_uv = 1;
    if (!object_load_asc(argv[1], *object)) {
        std::fprintf(stderr, "demotool asc: %s\n", object_load_error());
        return EXIT_BAD_INPUT;
    }
    std::printf("%s %d %d\n", object->name, object->vertex_count, object->face_count);
    for (int f = 0; f < object->face_count; ++f)
        std::printf("%d %d %d\n", static_cast<int>(object->face_normals[f][0]),
                    static_cast<int>(object->face_normals[f][1]),
                    static_cast<int>(object->face_normals[f][2]));
    return 0;
}

demotool_register reg{{"asc", "asc FILE",
                       "Loads an ASC mesh with U and V as the show does. Prints NAME VERTICES FACES (the\n"
                       "name as stored, quotes included), then each face's stored normal as three integers.\n",
                       run}};

} // namespace
