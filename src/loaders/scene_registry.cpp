// Scene-loader registry: the loader is chosen by the file name's extension, without
// regard to case. A name whose extension no loader handles is refused with one line.
#include <cstring>

#include "loaders/3ds_log.h"
#include "loaders/sceneloader_3ds.h"

namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool same_ignoring_case(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    // At least one string has ended here. Both terminators must meet for a match: "3d" against
    // "3ds" compares NUL with 's' and is false.
    return *a == *b;
}

} // namespace

const char* sceneload_extension(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Dots are searched for after the last slash only, so "maps.v2/scene" has no extension. The
    // result points into name itself, nothing is copied.
    const char* base = std::strrchr(name, '/');
    base = base != nullptr ? base + 1 : name;
    const char* dot = std::strrchr(base, '.');
    // A trailing dot counts as no extension: "scene." gives null.
    return dot != nullptr && dot[1] != '\0' ? dot + 1 : nullptr;
}

bool sceneload_handles(const char* name)
{
    const char* ext = sceneload_extension(name);
    return ext != nullptr && same_ignoring_case(ext, "3ds");
}

bool sceneload_choose(const char* name, const char* entry)
{
    // Tested before anything else because the messages below print name through %s.
    if (name == nullptr) {
        log_message("no scene file name given", LOG_ERROR, true);
        return false;
    }
    const char* ext = sceneload_extension(name);
    if (ext != nullptr)
        loader3ds_log(LOG_DEBUG, "file extension in %s found to be of .%s type", entry, ext);
    if (sceneload_handles(name))
        return true;
    if (ext == nullptr)
        log_format(LOG_ERROR, true, "%s: no file extension to choose a scene loader by (scene files end in .3ds)",
                   name);
    else
        log_format(LOG_ERROR, true, "%s: no scene loader for the extension .%s (scene files end in .3ds)", name,
                   ext);
    return false;
}

bool sceneload_file(vescene* scene, const char* path)
{
    if (!sceneload_choose(path, "sceneload_file"))
        return false;
    // The loader lives for this one call; its destructor closes a file that a failed load left
    // open.
    sceneloader_3ds loader;
    return loader.load_file(scene, path);
}
