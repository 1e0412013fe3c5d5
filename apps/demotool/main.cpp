// demotool: the authoring tool. One binary, one subcommand per file.
#include "command.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_COMMANDS = 32;
demotool_command commands[MAX_COMMANDS];
int command_count = 0;

void print_usage(FILE* out)
{
    std::fprintf(out, "usage: demotool COMMAND [ARGS...]\n\ncommands:\n");
    for (int i = 0; i < command_count; ++i)
        std::fprintf(out, "  demotool %s\n", commands[i].usage);
}

} // namespace

demotool_register::demotool_register(demotool_command command)
{
    if (command_count < MAX_COMMANDS)
        commands[command_count++] = command;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        print_usage(stderr);
        return EXIT_USAGE;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        print_usage(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("demotool %s\n", VELMAR_VERSION);
        return 0;
    }
    for (int i = 0; i < command_count; ++i)
        if (!std::strcmp(argv[1], commands[i].name))
            return commands[i].run(argc - 1, argv + 1);
    std::fprintf(stderr, "demotool: unknown command '%s'\n", argv[1]);
    print_usage(stderr);
    return EXIT_USAGE;
}
