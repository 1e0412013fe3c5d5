/*
 * Filters messages by the switches in log_state and prints them to a file, the console or both.
 * log_format builds its text in log_buffer and passes it to log_message, which tests the level
 * mask. Critical text is also copied to a buffer of its own, so later formatting leaves it intact.
 */
#include "log/log.h"

#include <cstdarg>

log_switches log_state = {false, 0, false, false, nullptr};
char log_buffer[LOG_BUFFER_SIZE];

namespace {
char last_critical[LOG_BUFFER_SIZE];
}

const char* log_prefix(int level)
{
    switch (level) {
    case LOG_TRACE: return "[-]";
    case LOG_ERROR: return "[ERROR]";
    case LOG_WARNING: return "[W]";
    case LOG_NOTE: return "[N]";
    case LOG_DEBUG: return "[D]";
    default: return "[?]";
    }
}

void log_message(const char* text, int level, bool critical)
{
    if (log_state.enabled && (log_state.level_mask & level) != 0) {
        if (log_state.to_file && log_state.file != nullptr)
            std::fprintf(log_state.file, "%s %s\n", log_prefix(level), text);
        if (log_state.to_console)
            std::printf("%s %s\n", log_prefix(level), text);
    }
    // Outside the switch test, so it works with logging off; with the console sink on, the text
    // appears twice.
    if (critical) {
        std::printf("A critical error occured: %s\n", text);
        std::snprintf(last_critical, sizeof last_critical, "%s", text);
    }
}

const char* log_last_critical() { return last_critical; }

void log_clear_critical() { last_critical[0] = '\0'; }

void log_format(int level, bool critical, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(log_buffer, sizeof log_buffer, format, args);
    va_end(args);
    log_message(log_buffer, level, critical);
}
