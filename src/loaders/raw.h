// Fixed-layout readers into an image the caller has already made. Neither
// looks at the file's header: the file must match the prepared image.
#pragma once
#include "image/gtex.h"

// Byte offsets of the data: an 18-byte TGA header with an empty image ID,
// and for the 8-bit masks a colour map of 256 three-byte entries after it.
constexpr long RAW32_DATA_OFFSET = 18;
constexpr long ALPHA8_DATA_OFFSET = 18 + 256 * 3;

// img's pixel count of 4-byte pixels from byte 18 on, taken over unchanged
// into img.pixels. A file that ends early fills only the whole pixels it
// holds: the bytes of a last, partial pixel are ignored.
// A file that cannot be opened ends the process with status 1 and one line
// "PATH: REASON" on standard error.
void gtex_load_raw32(gtex img, const char* path);

// img's pixel count of bytes from byte 786 on, each into bits 24-31 of the
// pixel of the same index (through img.alias); bits 0-23 keep their value.
// The colour map is skipped: each stored index is the alpha level itself.
// Ends the process like gtex_load_raw32.
void gtex_load_alpha8(gtex img, const char* path);

// The same readers without ending the process: false when the file cannot be
// opened, with the reason in image_failure_reason().
bool gtex_try_load_raw32(gtex img, const char* path);
// gtex_load_alpha8 without ending the process: false when the file cannot be opened.
bool gtex_try_load_alpha8(gtex img, const char* path);
