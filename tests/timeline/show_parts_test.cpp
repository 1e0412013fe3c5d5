// The show's part table as the frame loop runs it: each timed part draws the
// frames whose demo_time is below its end time as written, at every frame rate.
#include "frame/demo_clock.h"
#include "frame/part_loop.h"
#include "platform/ptc.h"
#include "platform/system.h"
#include "timeline/show_parts.h"
#include "support/headless_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

void draw_nothing(part_state&, float) {}

struct ShowPartsTest : headless_loop {};

TEST_F(ShowPartsTest, TimedPartsEndOnTheFrameAtOrPastTheirWrittenEnd)
{
    struct end_case {
        int32_t part;
        int64_t hundredths; // the end time as written: 147.49 s, 276.46 s
        double from;        // the run starts here, half a second before the end
    };
    const end_case ends[] = {{0, 14749, 147.0}, {1, 27646, 276.0}};
    const double rates[] = {24, 25, 30, 50, 60, 75, 100, 120, 144, 200, 240};
    for (const end_case& e : ends) {
        const part& real = demo_show().parts[e.part];
        const part p{real.name, real.end_time, draw_nothing, part_entry::none, false};
        for (double fps : rates) {
            SCOPED_TRACE(testing::Message() << real.name << " at " << fps << " fps");
            system_set_virtual_fps(fps);
            timer_start_at(e.from);
            frame_io io{console, surface, nullptr, nullptr};
            state.frames = 0;
            ASSERT_EQ(part_run(p, state, io), part_exit::next_part);
            // Frame k is drawn at the float of from + k / fps; the part draws those
            // below the decimal end (float * 100 is exact in double).
            const double frequency = static_cast<double>(std::llround(fps * 1000));
            int32_t expected = 0;
            while (static_cast<double>(static_cast<float>(e.from + expected * 1000.0 / frequency)) * 100.0 <
                   static_cast<double>(e.hundredths))
                ++expected;
            EXPECT_EQ(state.frames, expected);
        }
    }
}

} // namespace
