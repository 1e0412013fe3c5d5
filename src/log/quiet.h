// Quiet programs. The library's debug prints and log lines go to standard
// output (as the system was written); a program that is quiet by default
// sends standard output nowhere while the library works, and back to the
// user for what they asked for. Errors go to standard error and stay.
#pragma once

// Points standard output (the descriptor, so every writer is caught) at
// /dev/null until log_quiet_end; calls nest. False when it cannot, and then
// nothing changes.
bool log_quiet_begin();
// Gives standard output back once every log_quiet_begin is ended.
void log_quiet_end();
// True between log_quiet_begin and its log_quiet_end.
bool log_quiet();

// Quiet for the life of the object, unless `verbose`.
struct log_quiet_scope {
    explicit log_quiet_scope(bool verbose) : on(!verbose && log_quiet_begin()) {}
    ~log_quiet_scope() { end(); }
    // Standard output back now, not at the end of the scope.
    void end()
    {
        if (on)
            log_quiet_end();
        on = false;
    }
    log_quiet_scope(const log_quiet_scope&) = delete;
    log_quiet_scope& operator=(const log_quiet_scope&) = delete;
    bool on;
};
