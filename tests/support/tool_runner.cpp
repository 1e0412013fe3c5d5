/*
 * Runs a command line through the shell with its two output streams sent to scratch files, then
 * reads both back into the result and deletes them.
 */
#include "support/tool_runner.h"
#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

tool_result run_tool(const std::string& program, const std::string& args)
{
    // The captured output goes to the process's scratch folder, never the working directory.
    const std::string out = scratch_path("tool.out"), err = scratch_path("tool.err");
    const std::string cmd = program + " " + args + " >" + out + " 2>" + err;
    tool_result r;
    const int rc = std::system(cmd.c_str());
    // system returns a wait status, not the exit code, so the code is unpacked here; a failed call
    // gives -1.
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}
