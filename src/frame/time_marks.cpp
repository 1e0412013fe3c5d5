#include "frame/time_marks.h"

#include "frame/demo_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void cannot_write(const char* path, int error)
{
    std::fprintf(stderr, "%s: %s: cannot write the report: %s\n", program_invocation_short_name, path,
                 std::strerror(error));
    std::exit(1);
}

} // namespace

float time_marks[TIME_MARK_CAPACITY];
int32_t time_mark_count = 0;

void record_time_mark()
{
    // The array holds 250; a press past that would write beyond it.
    if (time_mark_count >= TIME_MARK_CAPACITY)
        return;
    time_marks[time_mark_count] = demo_time;
    time_mark_count += 1;
}

void sync_write(const char* path, int64_t clock_end)
{
    FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        cannot_write(path, errno);
    std::fprintf(file, "TIME: ");
    for (int32_t i = 0; i < time_mark_count; ++i)
        std::fprintf(file, "%.2f, ", static_cast<double>(time_marks[i]));
    std::fprintf(file, "\n\n");
    // frames * 1000 is taken in 64 bits: a 32-bit product overflows after
    // about 2.1 million frames; below that the two agree.
    const int64_t frames_k = static_cast<int64_t>(frame_count) * 1000;
    const double rate = static_cast<double>(frames_k) / static_cast<double>(clock_end - clock_start);
    std::fprintf(file, "FPS: ");
    std::fprintf(file, "%4.2f frames per second\n", rate);
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written)
        cannot_write(path, errno != 0 ? errno : EIO);
}
