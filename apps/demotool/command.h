// demotool subcommands: each lives in its own file and registers itself here.
#pragma once
#include <string>

struct demotool_command {
    const char* name;
    const char* usage;   // one line: "NAME ARGS..."
    const char* about;   // what it does, a few lines ending in '\n', for NAME --help
    int (*run)(int argc, char** argv); // argv[0] is the subcommand name
};

// Registration object: `static demotool_register r{{"name", "usage", "about", run}};`
struct demotool_register {
    explicit demotool_register(demotool_command command);
};

// Exit codes shared by all subcommands.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_BAD_INPUT = 1;

// The one wording of bad usage, for every subcommand: "demotool NAME: REASON",
// then "usage: demotool USAGE" and where the help is, on standard error.
// Returns EXIT_USAGE.
int demotool_usage_error(const char* name, const std::string& reason);

// --verbose (anywhere on the command line): the library's debug prints too.
// Without it a subcommand prints only what it was asked for.
extern bool demotool_verbose;
