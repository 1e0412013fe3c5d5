/*
 * Holds the state that the image decoders share: last picture size, last failure reason, source
 * name and debug stream. A decoder records a reason, which stays until it is overwritten or
 * cleared, and can be printed at once or later. All of it is global, so loads must not overlap.
 */
#include "loaders/image_result.h"

#include <cstdarg>
#include <cstdlib>

int loaded_width = 0;
int loaded_height = 0;

namespace {

char reason[256];
FILE* debug_out = nullptr;
// Tells a null set on purpose, which silences output, from no redirection, which means stdout.
bool debug_redirected = false;
const char* source_name = nullptr;

void set_reason_v(const char* format, va_list args)
{
    std::vsnprintf(reason, sizeof reason, format, args);
}

} // namespace

const char* image_failure_reason() { return reason; }

void image_set_debug_output(FILE* out)
{
    debug_out = out;
    debug_redirected = true;
}

// Only the pointer is kept, so the text must outlive its use.
void image_set_source_name(const char* name) { source_name = name; }

const char* image_source_name() { return source_name ? source_name : "stream"; }

void image_debug(const char* format, ...)
{
    FILE* out = debug_redirected ? debug_out : stdout;
    if (out == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

std::nullptr_t image_fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    set_reason_v(format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", image_source_name(), reason);
    return nullptr;
}

std::nullptr_t image_report()
{
    std::fprintf(stderr, "%s: %s\n", image_source_name(), reason);
    return nullptr;
}

void image_set_reason(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    set_reason_v(format, args);
    va_end(args);
}

void image_clear_reason() { reason[0] = '\0'; }

bool image_within_limit(int64_t width, int64_t height)
{
    // The product is taken in 64 bits: 65535 x 65535 would overflow a 32-bit int.
    if (width * height <= LIMIT_PICTURE_PIXELS)
        return true;
    image_set_reason("image of %lld x %lld pixels is over the picture limit of %lld pixels",
                     static_cast<long long>(width), static_cast<long long>(height),
                     static_cast<long long>(LIMIT_PICTURE_PIXELS));
    return false;
}

void image_exit(const char* path, int status)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", path, reason);
    std::exit(status);
}
