// Runs a program with stdout and stderr captured, for the command-line suites.
#pragma once
#include <string>

struct tool_result {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// program: full path; args go to the shell as they stand (quote them yourself).
tool_result run_tool(const std::string& program, const std::string& args);
