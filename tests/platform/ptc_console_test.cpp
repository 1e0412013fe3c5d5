// The console on its headless backend: open/close rules, keys, surface, image.
#include "platform/ptc.h"
#include "platform/system.h"
#include "platform/png_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Same channel layout as read_png_rgb returns, so console pixels and pixels read from a file
// compare directly.
const ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};

// Selects the headless backend before each test body runs, so the consoles opened there need no
// display.
struct PtcConsoleTest : ::testing::Test {
    void SetUp() override
    {
        ptc::console_options o;
        o.headless = true;
        ptc::set_console_options(o);
    }
};

// Runs op and returns the kind of the ptc::DynamicError it raises. If nothing is raised, the
// ADD_FAILURE is what fails the test: the returned kind alone would satisfy the checks that expect
// failure.
ptc::error_kind kind_of(const std::function<void()>& op)
{
    try {
        op();
    } catch (const ptc::DynamicError& e) {
        return e.error_object().kind;
    }
    ADD_FAILURE() << "no ptc::DynamicError raised";
    return ptc::error_kind::failure;
}

TEST_F(PtcConsoleTest, EveryOperationAfterCloseRaisesClosed)
{
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    ptc::surface surface(512, 384, FORMAT);
    console.close();
    EXPECT_EQ(kind_of([&] { console.key(); }), ptc::error_kind::closed);
    EXPECT_EQ(kind_of([&] { console.read(); }), ptc::error_kind::closed);
    EXPECT_EQ(kind_of([&] { console.update(); }), ptc::error_kind::closed);
    // Closing is not repeatable: a second close raises like any other operation.
    EXPECT_EQ(kind_of([&] { console.close(); }), ptc::error_kind::closed);
    EXPECT_EQ(kind_of([&] { console.push_key({32, false, false, false}); }), ptc::error_kind::closed);
    EXPECT_EQ(kind_of([&] { console.write_png("never.png"); }), ptc::error_kind::closed);
    EXPECT_EQ(kind_of([&] { surface.copy(console); }), ptc::error_kind::closed);
    // A closed console cannot be opened again, even with arguments that worked before.
    EXPECT_EQ(kind_of([&] { console.open(".", 512, 384, FORMAT, 0); }), ptc::error_kind::closed);
    // The refused write_png must not have left a file behind either.
    EXPECT_EQ(std::fopen("never.png", "rb"), nullptr);
}

TEST_F(PtcConsoleTest, BadUseRaisesFailure)
{
    ptc::console console;
    EXPECT_EQ(kind_of([&] { console.key(); }), ptc::error_kind::failure); // not open yet
    // Only the pixel format is wrong here, 16 bits instead of 32. The refused opens leave the
    // console unopened, which is why the valid open further down still succeeds.
    EXPECT_EQ(kind_of([&] { console.open(".", 512, 384, {16, 0xF800, 0x7E0, 0x1F, 0}, 0); }),
              ptc::error_kind::failure);
    EXPECT_EQ(kind_of([&] { console.open(".", 0, 384, FORMAT, 0); }), ptc::error_kind::failure);
    console.open(".", 512, 384, FORMAT, 0);
    EXPECT_EQ(kind_of([&] { console.open(".", 512, 384, FORMAT, 0); }), ptc::error_kind::failure);
    EXPECT_EQ(kind_of([&] { console.read(); }), ptc::error_kind::failure); // nothing pending

    ptc::surface small(256, 192, FORMAT);
    // Copying does not scale: a 256x192 surface is refused by a 512x384 console.
    EXPECT_EQ(kind_of([&] { small.copy(console); }), ptc::error_kind::failure);
    EXPECT_EQ(kind_of([&] { ptc::surface(-1, 10, FORMAT); }), ptc::error_kind::failure);

    ptc::surface surface(512, 384, FORMAT);
    EXPECT_EQ(kind_of([&] { surface.unlock(); }), ptc::error_kind::failure);
    // The surface stays locked from here to the end of the test, so both checks below fail for
    // that reason: locks do not nest, and a locked surface cannot be copied.
    surface.lock();
    EXPECT_EQ(kind_of([&] { surface.lock(); }), ptc::error_kind::failure);
    EXPECT_EQ(kind_of([&] { surface.copy(console); }), ptc::error_kind::failure);
}

TEST_F(PtcConsoleTest, KeysComeOutInOrderAndOnlyOnce)
{
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    EXPECT_FALSE(console.key());
    console.push_key({32, false, false, false});
    // The second flag is shift, and it has to come through the queue along with the code.
    console.push_key({27, false, true, false});
    EXPECT_TRUE(console.key());
    EXPECT_TRUE(console.key()); // asking does not take it
    EXPECT_EQ(console.read().code, 32);
    const ptc::key k = console.read();
    EXPECT_EQ(k.code, 27);
    EXPECT_TRUE(k.shift);
    EXPECT_FALSE(console.key());
}

TEST_F(PtcConsoleTest, SurfaceReachesTheImageOnlyThroughCopy)
{
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    ptc::surface surface(512, 384, FORMAT);
    // The pixels are one contiguous block, row after row, so index 512 * 384 - 1 = 196607 is the
    // bottom right one.
    uint32_t* p = static_cast<uint32_t*>(surface.lock());
    for (int i = 0; i < 512 * 384; ++i)
        ASSERT_EQ(p[i], 0u) << "a new surface is black";
    p[0] = 0x123456;
    p[512 * 384 - 1] = 0xABCDEF;
    surface.unlock();
    // Unlocking alone publishes nothing; the console is still black until the copy.
    EXPECT_EQ(console.image()[0], 0u);
    surface.copy(console);
    EXPECT_EQ(console.image()[0], 0x123456u);
    EXPECT_EQ(console.image()[512 * 384 - 1], 0xABCDEFu);
}

TEST_F(PtcConsoleTest, TheConsoleShowsTheSurfaceInPlaceAndKeepsItsLastPicture)
{
    ptc::console console;
    console.open(".", 64, 48, FORMAT, 0);
    auto first = std::make_unique<ptc::surface>(64, 48, FORMAT);
    static_cast<uint32_t*>(first->lock())[7] = 0x111111;
    first->unlock();
    first->copy(console);
    // Equal pointers show that the console reads the surface's own memory after a copy.
    EXPECT_EQ(console.image(), static_cast<uint32_t*>(first->lock())) << "no frame copy";
    first->unlock();
    {
        // Another console given the same surface leaves the first one its picture.
        ptc::console other;
        other.open(".", 64, 48, FORMAT, 0);
        first->copy(other);
        EXPECT_EQ(other.image()[7], 0x111111u);
        // The two consoles must not end up on the same memory, yet the first still has to show
        // 0x111111.
        EXPECT_NE(console.image(), other.image());
        EXPECT_EQ(console.image()[7], 0x111111u);
        // Puts the first console back on the surface, which the next write relies on.
        first->copy(console);
    }
    // No copy follows this write. The console picks up 0x222222 because it shares the surface's
    // pixels.
    static_cast<uint32_t*>(first->lock())[7] = 0x222222;
    first->unlock();
    first.reset(); // the surface goes first: the console keeps what it showed
    EXPECT_EQ(console.image()[7], 0x222222u);
    console.write_png("kept.png");
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb("kept.png", back, w, h));
    EXPECT_EQ(back[7], 0x222222u);
    std::remove("kept.png");
    // A load takes the console off a surface.
    ptc::surface second(64, 48, FORMAT);
    second.copy(console);
    std::vector<uint32_t> loaded(64 * 48, 0x333333);
    console.load(loaded.data(), 64, 48);
    // If the console were still on this surface, its pixel 0 would turn into 0x444444.
    static_cast<uint32_t*>(second.lock())[0] = 0x444444;
    second.unlock();
    EXPECT_EQ(console.image()[0], 0x333333u);
}

TEST_F(PtcConsoleTest, EachUpdateIsOneVirtualFrame)
{
    // At 50 frames a second a frame lasts 1000 / 50 = 20 ms, so three updates bring GetTickCount
    // to 60.
    system_set_virtual_fps(50);
    ptc::console console;
    console.open(".", 512, 384, FORMAT, 0);
    console.update();
    console.update();
    console.update();
    EXPECT_EQ(system_virtual_frame(), 3);
    EXPECT_EQ(GetTickCount(), 60u);
    // The rate is held outside the console, so it is reset here to keep it from reaching later
    // tests.
    system_set_virtual_fps(0);
}

TEST_F(PtcConsoleTest, WritePngRoundTrips)
{
    ptc::console console;
    console.open(".", 64, 48, FORMAT, 0);
    ptc::surface surface(64, 48, FORMAT);
    uint32_t* p = static_cast<uint32_t*>(surface.lock());
    // The product wraps at 32 bits and scatters the indices over all three channels (pixel 1
    // becomes 0x3779B1), so swapped channels or shifted rows would show up.
    for (int i = 0; i < 64 * 48; ++i)
        p[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    p[5] |= 0xFF000000; // the top byte is not part of the picture
    surface.unlock();
    surface.copy(console);
    console.write_png("console.png");
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb("console.png", back, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // The mask is needed for pixel 5, which keeps 0xFF in its top byte in the console while the
    // file gives back zero there.
    for (int i = 0; i < 64 * 48; ++i)
        ASSERT_EQ(back[i], console.image()[i] & 0xFFFFFF) << i;
    std::remove("console.png");
}

// /dev/null is a device and not a folder, so no file can be created below it, whatever rights the
// test runs with.
TEST_F(PtcConsoleTest, WritePngToAnImpossiblePathRaisesNamingIt)
{
    const uint32_t pixel = 0;
    try {
        // Caught here and not through kind_of, because the message is checked as well as the kind.
        ptc::write_png("/dev/null/x.png", &pixel, 1, 1);
        FAIL() << "no error";
    } catch (const ptc::DynamicError& e) {
        EXPECT_EQ(e.error_object().kind, ptc::error_kind::failure);
        EXPECT_NE(e.error_object().message.find("/dev/null/x.png"), std::string::npos);
    }
}

TEST_F(PtcConsoleTest, ReportIsOneLineWithTheProgramName)
{
    ::testing::internal::CaptureStderr();
    ptc::report({ptc::error_kind::failure, "something broke"});
    const std::string out = ::testing::internal::GetCapturedStderr();
    // An exact comparison, so a second line, a folder in front of the program name or a missing
    // newline fails it.
    EXPECT_EQ(out, std::string(program_invocation_short_name) + ": something broke\n");
}

} // namespace
