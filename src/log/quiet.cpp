/*
 * Swaps the standard output descriptor for /dev/null and back, counting depth so that only the
 * outermost begin and end touch it.
 */
#include "log/quiet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

int depth = 0;
int saved_stdout = -1; // the user's standard output while quiet

} // namespace

bool log_quiet_begin()
{
    if (depth > 0) {
        ++depth;
        return true;
    }
    // Text buffered before this point belongs to the user; flushed later, it would go to
    // /dev/null.
    std::fflush(stdout);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0)
        return false;
    saved_stdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_stdout < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
        if (saved_stdout >= 0)
            close(saved_stdout);
        saved_stdout = -1;
        close(null_fd);
        return false;
    }
    close(null_fd);
    depth = 1;
    return true;
}

void log_quiet_end()
{
    if (depth == 0 || --depth > 0)
        return;
    // Must precede dup2, or buffered quiet text would reach the user.
    std::fflush(stdout);
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    saved_stdout = -1;
}

bool log_quiet() { return depth > 0; }
