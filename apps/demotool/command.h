// demotool subcommands: each lives in its own file and registers itself here.
#pragma once

struct demotool_command {
    const char* name;
    const char* usage;   // one line: "NAME ARGS..."
    int (*run)(int argc, char** argv); // argv[0] is the subcommand name
};

// Registration object: `static demotool_register r{{"name", "usage", run}};`
struct demotool_register {
    explicit demotool_register(demotool_command command);
};

// Exit codes shared by all subcommands.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_BAD_INPUT = 1;
