// demotool: the authoring tool. One binary, one subcommand per file.
#include "command.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int MAX_COMMANDS = 32;
// Filled by constructors in other source files before main starts. The table and its count need no
// constructor of their own, so they are ready whichever file is initialized first.
demotool_command commands[MAX_COMMANDS];
int command_count = 0;

void print_usage(FILE* out)
{
    std::fprintf(out, "usage: demotool [--verbose] COMMAND [ARGS...]\n\ncommands:\n");
    for (int i = 0; i < command_count; ++i)
        std::fprintf(out, "  demotool %s\n", commands[i].usage);
    std::fprintf(out, "\n'demotool COMMAND --help' tells more about one command. --verbose also prints the\n"
                      "library's debug lines.\n");
}

const demotool_command* find_command(const char* name)
{
    for (int i = 0; i < command_count; ++i)
        if (!std::strcmp(name, commands[i].name))
            return &commands[i];
    return nullptr;
}

bool is_help(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

} // namespace

bool demotool_verbose = false;

// Runs once for each registration object during static initialization. The order between source
// files is not fixed by the language, so nothing should rely on the order of the table. Once
// MAX_COMMANDS entries are stored, further ones are not added.
demotool_register::demotool_register(demotool_command command)
{
    if (command_count < MAX_COMMANDS)
        commands[command_count++] = command;
}

// Falls back to the bare name when no such command is registered, so the usage line can still be
// printed.
int demotool_usage_error(const char* name, const std::string& reason)
{
    const demotool_command* c = find_command(name);
    std::fprintf(stderr, "demotool %s: %s\nusage: demotool %s\nTry 'demotool %s --help' for more information.\n",
                 name, reason.c_str(), c != nullptr ? c->usage : name, name);
    return EXIT_USAGE;
}

int main(int argc, char** argv)
{
    // --verbose may stand anywhere; the subcommands never see it.
    std::vector<char*> args;
    // Argument 0 is kept whatever it says, since it is the program name.
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && !std::strcmp(argv[i], "--verbose"))
            demotool_verbose = true;
        else
            args.push_back(argv[i]);
    }
    const int n = static_cast<int>(args.size());
    // Added after n is taken, so the list ends in a null pointer as argv does without counting it.
    args.push_back(nullptr);
    if (n < 2) {
        print_usage(stderr);
        return EXIT_USAGE;
    }
    if (is_help(args[1])) {
        print_usage(stdout);
        return 0;
    }
    if (!std::strcmp(args[1], "--version")) {
        std::printf("demotool %s\n", VELMAR_VERSION);
        return 0;
    }
    const demotool_command* c = find_command(args[1]);
    if (c == nullptr) {
        std::fprintf(stderr, "demotool: unknown command '%s'\n", args[1]);
        print_usage(stderr);
        return EXIT_USAGE;
    }
    // Help wins wherever it stands after the command name, even in the place of an option's value,
    // and the command then does not run.
    for (int i = 2; i < n; ++i)
        if (is_help(args[i])) {
            std::printf("usage: demotool %s\n\n%s", c->usage, c->about);
            return 0;
        }
    // Skipping one entry makes the subcommand's own name its argv[0], so its arguments start at 1.
    return c->run(n - 1, args.data() + 1);
}
