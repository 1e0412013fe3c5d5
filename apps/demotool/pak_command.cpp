// demotool pak: make, extend, list and unpack vepak archives.
//   pak create ARCHIVE [FILE...]            new archive holding the files
//   pak add ARCHIVE FILE...                 append files to an existing archive
//   pak list ARCHIVE                        the archive's debug dump (header, every member)
//   pak extract ARCHIVE [NAME...] [-C DIR]  write members (all by default) under DIR
//   pak cat ARCHIVE NAME                    one member's bytes to standard output
// Members are named by the path given on the command line, as it stands. extract
// writes a member under DIR by that path; a name that is absolute or goes up with
// ".." would leave DIR and is refused.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "pack/vepak.h"

namespace {

const char* const usage =
    "pak create ARCHIVE [FILE...] | add ARCHIVE FILE... | list ARCHIVE | "
    "extract ARCHIVE [NAME...] [-C DIR] | cat ARCHIVE NAME";

int usage_error(const std::string& what) { return demotool_usage_error("pak", what); }

// Critical log lines go to standard output: they come before our own line.
int fail(const std::string& file, const char* reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "demotool pak: %s: %s\n", file.c_str(), reason != nullptr ? reason : "failed");
    return EXIT_BAD_INPUT;
}

int add_files(vepak& pak, const std::string& archive, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (!pak.addfile(file.c_str()))
            return fail(archive, (std::string("adding ") + file + ": " + pak.last_error).c_str());
    return 0;
}

// The member's path below the target directory, with "." and empty parts dropped;
// empty when the name is absolute, goes up with "..", or names no file at all.
std::string safe_relative_path(const char* name)
{
    if (name[0] == '/')
        return {};
    std::string out;
    const char* p = name;
    while (*p != '\0') {
        const char* end = std::strchr(p, '/');
        size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string part(p, n);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            out += (out.empty() ? "" : "/") + part;
        p += n;
        if (*p == '/')
            ++p;
    }
    return out;
}

bool write_file(const std::string& path, const uint8_t* data, int32_t size, std::string* why)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, static_cast<size_t>(size), 1, f) == 1;
    if (!ok)
        *why = std::strerror(errno);
    if (std::fclose(f) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

int extract(vepak& pak, const std::string& archive, const std::vector<std::string>& names, const std::string& dir)
{
    std::vector<vepak_file*> chosen;
    int status = 0;
    if (names.empty()) {
        for (vepak_file* f = pak.first; f != nullptr; f = f->next)
            chosen.push_back(f);
    } else {
        for (const std::string& name : names) {
            vepak_file* f = pak.find(name.c_str());
            if (f == nullptr)
                status = fail(archive, ("no member named " + name).c_str());
            else
                chosen.push_back(f);
        }
    }
    for (vepak_file* member : chosen) {
        std::string rel = safe_relative_path(member->name);
        if (rel.empty()) {
            status = fail(archive, (std::string("member ") + member->name +
                                    " would be written outside the target directory; not extracted").c_str());
            continue;
        }
        std::unique_ptr<uint8_t[]> data(pak.getdata(member));
        if (!data) {
            status = fail(archive, (std::string(member->name) + ": " + pak.last_error).c_str());
            continue;
        }
        std::filesystem::path out = std::filesystem::path(dir) / rel;
        std::error_code ec;
        std::filesystem::create_directories(out.parent_path(), ec);
        std::string why;
        if (ec)
            status = fail(out.parent_path().string(), ec.message().c_str());
        else if (!write_file(out.string(), data.get(), member->raw_size, &why))
            status = fail(out.string(), why.c_str());
    }
    return status;
}

int cat(vepak& pak, const std::string& archive, const std::string& name)
{
    vepak_file* member = pak.find(name.c_str());
    if (member == nullptr)
        return fail(archive, ("no member named " + name).c_str());
    std::unique_ptr<uint8_t[]> data(pak.getdata(member));
    if (!data)
        return fail(archive, (name + ": " + pak.last_error).c_str());
    if (member->raw_size > 0 && std::fwrite(data.get(), static_cast<size_t>(member->raw_size), 1, stdout) != 1)
        return fail("standard output", std::strerror(errno));
    return std::fflush(stdout) == 0 ? 0 : fail("standard output", std::strerror(errno));
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return usage_error("missing action");
    const std::string action = argv[1];
    std::vector<std::string> args;
    std::string dir;
    bool has_dir = false, options = true;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (options && !std::strcmp(a, "--")) {
            options = false;
        } else if (options && !std::strcmp(a, "-C")) {
            if (i + 1 >= argc)
                return usage_error("-C needs a directory");
            dir = argv[++i];
            has_dir = true;
        } else if (options && a[0] == '-' && a[1] != '\0') {
            return usage_error(std::string("unknown option '") + a + "'");
        } else {
            args.emplace_back(a);
        }
    }
    if (action != "create" && action != "add" && action != "list" && action != "extract" && action != "cat")
        return usage_error("unknown action '" + action + "'");
    if (has_dir && action != "extract")
        return usage_error("-C belongs to extract");
    if (args.empty())
        return usage_error("missing ARCHIVE");
    const std::string archive = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (action == "add" && rest.empty())
        return usage_error("add needs at least one FILE");
    if (action == "list" && !rest.empty())
        return usage_error("list takes only ARCHIVE");
    if (action == "cat" && rest.size() != 1)
        return usage_error("cat takes ARCHIVE and one NAME");

    vepak pak;
    if (action == "create") {
        if (!pak.create(archive.c_str(), ""))
            return fail(archive, pak.last_error);
        return add_files(pak, archive, rest);
    }
    if (!pak.open(archive.c_str()))
        return fail(archive, pak.last_error);
    if (action == "add")
        return add_files(pak, archive, rest);
    if (action == "list") {
        pak.debug();
        return 0;
    }
    if (action == "extract")
        return extract(pak, archive, rest, has_dir ? dir : std::string("."));
    return cat(pak, archive, rest.front());
}

demotool_register reg{{"pak", usage,
                       "The pack archive. create: a new archive of the FILEs (zlib-compressed, named by\n"
                       "their paths as given); add: append FILEs (a path already stored is skipped); list:\n"
                       "the header and every member; extract: write members (all by default) under DIR\n"
                       "(-C, default .), refusing absolute names and names with ..; cat: one member's bytes\n"
                       "to standard output.\n",
                       run}};

} // namespace
