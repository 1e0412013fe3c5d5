// System log: process-wide switches, one shared message buffer, five levels.
// Everything starts switched off, so only critical lines ever reach the user.
// Switch log_state on (and choose levels and sinks) to see more; log_format formats and
// logs in one call.
#pragma once
#include <cstdio>

enum log_level {
    LOG_TRACE = 1,    // "[-]"  an operation's own signature on entry
    LOG_ERROR = 2,    // "[ERROR]"
    LOG_WARNING = 4,  // "[W]"
    LOG_NOTE = 8,     // "[N]"
    LOG_DEBUG = 16,   // "[D]"
};

struct log_switches {
    bool enabled;
    int level_mask;
    bool to_file;
    bool to_console;
    FILE* file;
};

extern log_switches log_state;

// Shared buffer that callers format into before calling log_message.
constexpr int LOG_BUFFER_SIZE = 1024;
extern char log_buffer[LOG_BUFFER_SIZE];

// Writes "PREFIX TEXT\n" to the enabled sinks when the level is in the mask;
// with critical set, "A critical error occured: TEXT\n" goes to standard output always.
void log_message(const char* text, int level, bool critical);

// Formats into log_buffer (bounded) and logs it.
void log_format(int level, bool critical, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The prefix of a level ("[-]", "[ERROR]", "[W]", "[N]", "[D]"); "[?]" for any other value.
const char* log_prefix(int level);

// The text of the last critical message ("" when none since the last clear):
// for a program's own error line when standard output, where the critical
// lines go, is quiet (log/quiet.h).
const char* log_last_critical();
void log_clear_critical();
