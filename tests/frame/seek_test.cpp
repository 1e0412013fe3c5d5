// Jumps in the show: the whole run laid out, the music a jump plays, and the
// demo program's scripted jumps compared with a whole run at the same moments
// (the real show on the generated data set, headless on the virtual clock).
#include "frame/demo_entry.h"
#include "frame/music_player.h"
#include "frame/seek.h"
#include "platform/bass.h"
#include "platform/png_read.h"
#include "platform/system.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void no_draw(part_state&, float) {}

// The second field is the show time at which a part ends, not its length: part two runs to 2.0 s,
// not for 2.0 s. The third part waits for a key, so it has no end that a schedule could reach.
const part two_parts[] = {
    {"one", 1.0, no_draw, part_entry::none, false},
    {"two", 2.0, no_draw, part_entry::change_of_music, false},
    {"three", PART_UNTIL_KEY, no_draw, part_entry::end_of_show, false},
};
const show two_part_show = {two_parts, 3, nullptr, nullptr, nullptr};

struct SeekScheduleTest : ::testing::Test {
    // The virtual frame rate is process-wide state, so each test puts it back to 0 and leaves no
    // 10 fps clock to the next one.
    void TearDown() override { system_set_virtual_fps(0); }
};

TEST_F(SeekScheduleTest, LaysOutTheTimedPartsAsTheFrameLoopDrawsThem)
{
    // A frame is 100 ms at this rate. Part one gives frames 0 to 9 (0.0 to 0.9 s), the pause takes
    // the time up to 1.2 s, and part two gives the 8 frames from 1.2 to 1.9 s, 18 in all.
    system_set_virtual_fps(10);
    const seek_schedule s = seek_schedule_for(two_part_show, 10);
    // Part two begins after the 200 ms pause of the change of music.
    ASSERT_EQ(s.frames.size(), 18u) << "the parts after the show are not laid out";
    // One entry for each timed part; the part that waits for a key gets none.
    ASSERT_EQ(s.part_first.size(), 2u);
    EXPECT_EQ(s.part_first[1], 10u);
    EXPECT_FLOAT_EQ(s.frames[9].t, 0.9f);
    EXPECT_FLOAT_EQ(s.frames[10].t, 1.2f);
    EXPECT_EQ(s.frames[10].part, 1);
    // Five frames after part two's first: 1200 + 5 * 100 ms.
    EXPECT_EQ(s.frames[15].ms, 1700u);
    // No frame is drawn between 0.9 s and 1.2 s, so a time in that gap goes on to the next frame,
    // the first of part two.
    EXPECT_EQ(seek_frame_at(s, 0.95), 10u);
    EXPECT_EQ(seek_frame_at(s, -3), 0u);
    EXPECT_EQ(seek_frame_at(s, 99), 17u) << "past the end: the last frame";
}

TEST_F(SeekScheduleTest, MusicIsTheFileOfTheFramesPartFromItsFirstFrame)
{
    system_set_virtual_fps(10);
    const seek_schedule s = seek_schedule_for(two_part_show, 10);
    // Starts at a value no frame can give, so a call that leaves it unset is noticed.
    double seconds = -1;
    EXPECT_STREQ(seek_music_at(s, two_part_show, 7, seconds), FIRST_MUSIC);
    EXPECT_NEAR(seconds, 0.7, 1e-12);
    EXPECT_STREQ(seek_music_at(s, two_part_show, 13, seconds), SECOND_MUSIC);
    // Frame 13 is three frames after frame 10, where part two begins. Its show time is 1.5 s, but
    // the second file counts from 1.2 s.
    EXPECT_NEAR(seconds, 0.3, 1e-12) << "from part two's first frame, as a whole run starts it there";
}

// --- the music placed by a jump ---------------------------------------------------

uint64_t hooked_position = 0;
// Saves the channel's position at the moment the play hook runs, so the test can compare the place
// where playing starts with the one it asked for.
void note_position(const music_player& p) { hooked_position = bass_channel_position(p.handle); }

TEST(SeekMusic, PlacedOnTheSampleOfTheSameFileOrLoadedAnew)
{
    const fs::path dir = fs::path(::testing::TempDir()) / "seek-music";
    fs::create_directories(dir);
    const std::string a = (dir / "a.ogg").string(), b = (dir / "b.ogg").string();
    std::string why;
    ASSERT_TRUE(write_tone_file(a, "libvorbis", 44100, 2, 3.0, &why)) << why;
    ASSERT_TRUE(write_tone_file(b, "libvorbis", 44100, 2, 3.0, &why)) << why;
    music_set_mute(true);
    // The hook is shared by the whole process; it is taken out again at the end of the test so
    // that later music does not call it.
    music_set_play_hook(note_position);
    music_player player;
    const char* current = nullptr;
    struct step {
        const char* file;
        double seconds;
    };
    // Forward in a file just loaded, back within the same file, over to another file, then back to
    // the first one at its very start.
    for (const step& s : {step{a.c_str(), 1.25}, step{a.c_str(), 0.5}, step{b.c_str(), 2.0}, step{a.c_str(), 0.0}}) {
        // No real position has this value. Without it, a hook that did not run would go unnoticed
        // whenever the old position happened to match.
        hooked_position = ~uint64_t{0};
        music_place(player, current, s.file, s.seconds, true);
        // Compares the pointers, not the text: the name kept is the very one passed in, so the
        // strings a and b must outlive the calls.
        EXPECT_EQ(current, s.file);
        EXPECT_EQ(hooked_position, static_cast<uint64_t>(std::floor(s.seconds * BASS_RATE))) << s.seconds;
        EXPECT_FALSE(bass_channel_playing(player.handle)) << "held: the run is paused";
    }
    music_hold(player, false);
    EXPECT_TRUE(bass_channel_playing(player.handle));
    music_set_play_hook(nullptr);
    fs::remove_all(dir);
}

// --- scripted jumps in the demo program against a whole run -----------------------


struct SeekDemoTest : ::testing::Test {
    // Stays empty when the data set is absent or the directory could not be made. SetUp and
    // TearDownTestSuite both go by that.
    static fs::path dir;
    static void SetUpTestSuite()
    {
        const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "data";
        if (!fs::exists(data / "3d/xtorins4.3ds"))
            return;
        std::string tmpl = ::testing::TempDir() + "seek-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The program runs inside this directory and finds data/ there through the link.
        // remove_all later deletes the link itself and does not follow it into the real data.
        fs::create_directory_symlink(data, dir / "data");
    }
    static void TearDownTestSuite()
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    void SetUp() override
    {
        if (dir.empty())
            GTEST_SKIP() << "data/ not generated (make data)";
    }

    // Runs the demo through the shell with its dumps and err.txt in a folder of its own under dir.
    // Returns the exit status, or -1 when the shell did not end normally; callers accept 0 only.
    static int run(const std::string& out, const std::string& args)
    {
        fs::create_directories(dir / out);
        // After the cd the output names are relative to dir. The display variables are removed and
        // the dummy audio driver is chosen, so the run needs neither a screen nor a sound device.
        const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '" +
                                VELMAR_BIN_DIR "/demo' --headless --fps 30 --dump-dir " + out + " " + args +
                                " >/dev/null 2>'" + out + "/err.txt'";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static std::vector<uint32_t> picture(const std::string& out, double t)
    {
        char name[64];
        // The name must match the dump's: eight characters with leading zeros and three decimals,
        // so 8.0 gives dump-0008.000.png.
        std::snprintf(name, sizeof name, "dump-%08.3f.png", t);
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        read_png_rgb((dir / out / name).string(), px, w, h);
        return px;
    }
};
fs::path SeekDemoTest::dir;

// Mean difference in levels over the picture's channels (the letterbox left out).
double mean_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    double sum = 0;
    int64_t n = 0;
    // Rows 48 to 335 of a picture 512 pixels wide. The size checks stop the loop at the end of the
    // shorter picture.
    for (size_t i = 48 * 512; i < 336 * 512 && i < a.size() && i < b.size(); ++i)
        for (int sh = 0; sh < 24; sh += 8) {
            sum += std::abs(static_cast<int>((a[i] >> sh) & 0xFF) - static_cast<int>((b[i] >> sh) & 0xFF));
            ++n;
        }
    // When nothing was compared the result is huge, so missing pictures fail both the equality and
    // the bound.
    return n ? sum / static_cast<double>(n) : 1e9;
}

struct scripted_case {
    const char* name;
    const char* args;     // start and keys
    double probe;         // a moment after the jumps
    bool history;         // the picture there has history: the bound, not equality
};

TEST_F(SeekDemoTest, ScriptedJumpsShowWhatAWholeRunShows)
{
    // Each probe lies where its jump should lead. A prev at 148, just after part two begins, goes
    // back to part one and is probed at 1.0; a prev at 151 goes only to part two's start and is
    // probed at 148.5.
    const scripted_case cases[] = {
        {"pause", "--start 5 --keys pause@6,pause@7,esc@8.2", 8.0, false},
        {"forward across the change of music", "--start 140 --keys seek+10@141,esc@153", 152.0, false},
        // Keys arrive in the order of their times, so an escape after a jump
        // back waits for the clock to come round again.
        {"back across the change of music", "--start 150 --keys seek-10@151,esc@151.5", 142.0, true},
        {"prev at the start of part two", "--start 147.6 --keys prev@148,esc@148.1", 1.0, false},
        {"prev later in part two", "--start 150 --keys prev@151,esc@151.5", 148.5, false},
        {"home", "--start 10 --keys home@11,esc@11.5", 2.0, false},
        {"into the echo", "--start 60 --keys seek+1@61,esc@63.5", 63.0, true},
        {"into the final trail", "--start 239 --keys esc@240.5", 240.0, true},
    };
    std::string probes;
    for (const scripted_case& c : cases) {
        if (!probes.empty())
            probes += ',';
        probes += std::to_string(c.probe);
    }
    // One whole run dumps the moments of all the cases, so it must last beyond the latest probe,
    // 240; the escape comes at 241.
    ASSERT_EQ(run("whole", "--dump-at " + probes + " --keys esc@241"), 0);
    int index = 0;
    for (const scripted_case& c : cases) {
        const std::string out = "case" + std::to_string(index++);
        ASSERT_EQ(run(out, std::string(c.args) + " --dump-at " + std::to_string(c.probe)), 0) << c.name;
        const std::vector<uint32_t> whole = picture("whole", c.probe), jumped = picture(out, c.probe);
        // 512 x 384 pixels are the full picture; a dump that was not written or not read stops the
        // test here with the case's name.
        ASSERT_EQ(whole.size(), 512u * 384u) << c.name;
        ASSERT_EQ(jumped.size(), 512u * 384u) << c.name;
        const double diff = mean_difference(jumped, whole);
        if (c.history)
            EXPECT_LT(diff, 1.0) << c.name;
        else
            EXPECT_EQ(diff, 0.0) << c.name;
    }
}

TEST_F(SeekDemoTest, LoopPassesHashTheSame)
{
    // Two passes of the show at a low rate; every pass prints its own hash line.
    fs::create_directories(dir / "loop");
    // The status of a pipeline is that of its last command, here grep, which gives 0 when at least
    // one hash line came through.
    const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY SDL_AUDIODRIVER=dummy '" VELMAR_BIN_DIR
                            "/demo' --headless --fps 4 --loop=2 --hash 2>/dev/null | grep 'frame hash' >loop/out.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "loop/out.txt");
    std::string first, second;
    ASSERT_TRUE(std::getline(in, first));
    // A second line must exist, so a run that stopped after one pass fails here, before the
    // comparison.
    ASSERT_TRUE(std::getline(in, second));
    EXPECT_EQ(first, second);
}

} // namespace
