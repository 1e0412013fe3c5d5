// Runs a program with stdout and stderr captured, for the command-line suites.
#pragma once
#include <ostream>
#include <string>

struct tool_result {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// program: full path; args go to the shell as they stand (quote them yourself).
tool_result run_tool(const std::string& program, const std::string& args);

// One bad-usage or bad-input case of a command-line suite: the arguments (DIR
// stands for the suite's fixture folder), the exit status and a text of the message.
struct tool_failure_case {
    const char* name;
    std::string args;
    int status;
    const char* message;
};
inline void PrintTo(const tool_failure_case& c, std::ostream* os) { *os << c.name; }

// args with every DIR replaced by dir.
inline std::string with_dir(std::string args, const std::string& dir)
{
    for (size_t at; (at = args.find("DIR")) != std::string::npos;)
        args.replace(at, 3, dir);
    return args;
}
