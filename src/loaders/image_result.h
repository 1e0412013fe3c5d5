// What every image decoder shares: the size of the last decoded image, the
// reason of the last failure, where the progress lines go, and the size check.
#pragma once
#include "loaders/input_limits.h"

#include <cstdint>
#include <cstdio>

// Size of the image the last registry decoder met. Every registry decoder
// overwrites them as soon as it has read a header; the caller reads them after
// the call. Shared, not safe for concurrent use.
extern int loaded_width;
extern int loaded_height;

// The text of the last failure of a loader ("file ends inside the header",
// "not a PNG file", ...), without the file name. Empty after a success.
const char* image_failure_reason();

// Progress lines ("file loaded\n" and the like) go to standard output unless
// redirected here; null silences them. Tools that print their own results on
// standard output point them elsewhere.
void image_set_debug_output(FILE* out);

// Name used for a stream in failure lines; gtex_load_file sets the path
// around its call of the decoder. Null means an anonymous stream.
void image_set_source_name(const char* name);

// --- for the decoders ---------------------------------------------------

// Progress line to the debug output.
void image_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Records the reason and writes one line "SOURCE: REASON" to standard error.
// Returns null so decoders can `return image_fail(...)`.
std::nullptr_t image_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the recorded reason as "SOURCE: REASON" to standard error; returns null.
std::nullptr_t image_report();

// Records the reason without printing (for wrappers that print or exit themselves).
void image_set_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties the recorded reason.
void image_clear_reason();

// True when a picture of width x height pixels is within LIMIT_PICTURE_PIXELS
// (a header can claim 65535 x 65535 and more); else false with the reason
// "image of W x H pixels is over the picture limit of N pixels". Checked
// before anything is allocated for the picture.
bool image_within_limit(int64_t width, int64_t height);

// The current source name ("stream" when none is set).
const char* image_source_name();

// Ends the process with one line "PATH: REASON" on standard error.
[[noreturn]] void image_exit(const char* path, int status);
