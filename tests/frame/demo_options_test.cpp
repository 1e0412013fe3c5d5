/*
 * Runs demo_parse_options on made-up command lines and checks the result code, the filled
 * demo_options and the text left on both output streams. Most tests go through parse, which builds
 * an argv, captures the output and returns it all in one parsed value. The table of bad usage
 * builds its argv by itself, since its rows are vectors and parse takes an initializer list.
 * Defaults, accepted values, early exits and refusals are thus each pinned from the outside,
 * through the same call.
 */
#include "frame/demo_options.h"
#include "platform/ptc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Runs the parser on the arguments behind "demo", keeping its output.
struct parsed {
    options_result result;
    demo_options options;
    std::string out, err;
};

parsed parse(std::initializer_list<const char*> args)
{
    // Owns the characters that argv points into. It must be complete before the first pointer is
    // taken: a later emplace_back could move the strings and leave argv dangling.
    std::vector<std::string> store{"demo"};
    for (const char* a : args)
        store.emplace_back(a);
    std::vector<char*> argv;
    for (std::string& s : store)
        argv.push_back(s.data());
    // Ends argv with a null pointer as a real main receives it. The count passed below comes from
    // store, so the null is not counted: no arguments give a count of 1 and two pointers.
    argv.push_back(nullptr);
    parsed p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both captures are already running here and both are ended below, so nothing the parser
    // prints reaches the test log and the next call can start its own captures.
    p.result = demo_parse_options(static_cast<int>(store.size()), argv.data(), p.options);
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
}

TEST(DemoOptionsTest, NoOptionsPlayTheShowAsIs)
{
    const parsed p = parse({});
    EXPECT_EQ(p.result, options_result::run);
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_FALSE(p.options.mute);
    EXPECT_TRUE(p.options.vsync);
    // Zero stands for an option not given: the table of bad usage shows that "--scale 0" and
    // "--fps 0" are refused, so a user cannot ask for it.
    EXPECT_EQ(p.options.scale, 0);
    EXPECT_EQ(p.options.fps, 0.0);
    EXPECT_TRUE(p.options.keys.empty());
    EXPECT_TRUE(p.options.dump_at.empty());
    EXPECT_EQ(p.options.dump_dir, ".");
    EXPECT_EQ(p.options.start, 0.0);
    EXPECT_FALSE(p.options.hash);
    EXPECT_FALSE(p.options.keep_console_after_show);
    EXPECT_FALSE(p.options.verbose);
    EXPECT_EQ(p.options.data_dir, "") << "looked up at start-up";
    EXPECT_EQ(p.options.fallback_capture, "");
}

TEST(DemoOptionsTest, EveryOptionInBothForms)
{
    // Mixes "--name value" with "--name=value" on one command line, so a parser that takes one
    // argument too many or too few would misread the options behind it.
    const parsed p = parse({"--fullscreen", "--scale", "3", "--no-vsync", "--mute", "--headless", "--fps=29.97",
                            "--keys", "space@1,esc@4.5", "--keys=next@0", "--dump-at", "12.5,0",
                            "--dump-dir=out", "--start=147.6", "--hash", "--verbose", "--data", "/srv/velmar",
                            "--capture-without-display=show.mkv"});
    ASSERT_EQ(p.result, options_result::run) << p.err;
    const demo_options& o = p.options;
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scale, 3);
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.fps, 29.97);
    // A repeated --keys adds to the list instead of replacing it: two entries from the first and
    // one from the second make 3, in the order given.
    ASSERT_EQ(o.keys.size(), 3u);
    EXPECT_EQ(o.keys[0].code, ptc::KEY_SPACE);
    EXPECT_EQ(o.keys[0].time, 1.0);
    EXPECT_FALSE(o.keys[0].at_top);
    EXPECT_EQ(o.keys[1].code, ptc::KEY_ESCAPE);
    EXPECT_EQ(o.keys[1].time, 4.5);
    EXPECT_EQ(o.keys[2].code, SCRIPT_NEXT_KEY);
    // Only "next" is marked for the top of the loop; space and esc are left to be read after a
    // frame.
    EXPECT_TRUE(o.keys[2].at_top);
    // The times stay in the order typed, 12.5 before 0; the parser does not sort them.
    EXPECT_EQ(o.dump_at, (std::vector<double>{12.5, 0}));
    EXPECT_EQ(o.dump_dir, "out");
    EXPECT_EQ(o.start, 147.6);
    EXPECT_TRUE(o.hash);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.data_dir, "/srv/velmar");
    EXPECT_EQ(o.fallback_capture, "show.mkv");
}

TEST(DemoOptionsTest, CaptureOptions)
{
    const parsed p = parse({"--capture", "show.mp4", "--capture-size", "1080p", "--capture-filter=smooth", "--audio",
                            "pcm", "--crf", "23", "--preset", "veryfast", "--from", "146", "--until=150", "--quiet"});
    ASSERT_EQ(p.result, options_result::run) << p.err;
    const capture_options& c = p.options.capture_with;
    EXPECT_EQ(p.options.capture, "show.mp4");
    // The short form "1080p" stands for the full size 1920 by 1080, while the second parse below
    // gives its size as "2560x1440".
    EXPECT_EQ(c.width, 1920);
    EXPECT_EQ(c.height, 1080);
    EXPECT_TRUE(c.smooth);
    EXPECT_EQ(c.audio, video_audio::pcm);
    EXPECT_EQ(c.crf, 23);
    EXPECT_EQ(c.preset, "veryfast");
    EXPECT_TRUE(c.quiet);
    // --from fills the same field as --start, and --until fills the end that goes with it.
    EXPECT_EQ(p.options.start, 146);
    EXPECT_EQ(p.options.until, 150);
    // A second run with few options shows that what is left out keeps its default even when
    // capturing.
    const parsed d = parse({"--capture", "show.mp4", "--capture-size", "2560x1440"});
    EXPECT_EQ(d.options.capture_with.width, 2560);
    EXPECT_EQ(d.options.capture_with.crf, CAPTURE_DEFAULT_CRF);
    EXPECT_EQ(d.options.capture_with.preset, CAPTURE_DEFAULT_PRESET);
    EXPECT_FALSE(d.options.capture_with.smooth);
    EXPECT_EQ(d.options.until, 0) << "no end of its own";
}

TEST(DemoOptionsTest, HelpAndVersionPrintAndStop)
{
    const parsed help = parse({"--help"});
    EXPECT_EQ(help.result, options_result::exit_ok);
    EXPECT_NE(help.out.find("Usage: demo"), std::string::npos);
    EXPECT_NE(help.out.find("--dump-at"), std::string::npos);
    // The keys as they work: the two that move on everywhere, the rest only after the show.
    EXPECT_NE(help.out.find("Page Down or N moves on to the next part"), std::string::npos) << help.out;
    // The expected text runs across a line break, so this also fixes where the help wraps.
    EXPECT_NE(help.out.find("after the show (parts three to six)\nany other key moves on too"), std::string::npos)
        << help.out;
    const parsed short_help = parse({"-h"});
    EXPECT_EQ(short_help.result, options_result::exit_ok);
    EXPECT_EQ(short_help.out, help.out);
    EXPECT_EQ(short_help.err, "");
    const parsed version = parse({"--version"});
    EXPECT_EQ(version.result, options_result::exit_ok);
    // Compares the whole output, so an extra line or a missing newline fails as well.
    EXPECT_EQ(version.out, std::string("demo (Velmar demosystem) ") + VELMAR_VERSION + "\n");
}

TEST(DemoOptionsTest, BadUsageTable)
{
    // Each row is one command line that must be refused. Some are close to valid: "inf" and "nan"
    // are numbers to the C library, "space@1," and "1,,2" hold an empty entry, and
    // "--headless=yes" gives a value to a plain switch. With --from 150 and --until 146 each value
    // is fine alone, but the end lies before the start.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},          {"--fps"},          {"--fps", "0"},          {"--fps", "abc"},
        {"--fps", "60x"},     {"--fps", "inf"},   {"--scale", "0"},        {"--scale", "2.5"},
        {"--scale", "17"},    {"--keys", "esc"},  {"--keys", "tab@1"},     {"--keys", "esc@-1"},
        {"--keys", "esc@"},   {"--keys", ""},     {"--keys", "space@1,"},  {"--dump-at", "x"},
        {"--dump-at", "-2"},  {"--dump-at", "1,,2"}, {"--dump-dir="},    {"extra"},
        {"-x"},               {"--headless=yes"}, {"--start"},          {"--start", "-0.5"},
        {"--start", "1m"},    {"--start", "nan"}, {"--hash=1"},         {"--data="},
        {"--data"},           {"--verbose=yes"},  {"--capture-without-display="},
        {"--capture-size", "1080"}, {"--capture-size", "511x288"}, {"--capture-filter", "blur"},
        {"--audio", "mp3"},   {"--crf", "52"},    {"--crf", "1.5"},        {"--preset="},
        {"--until", "0"},     {"--from", "150", "--until", "146"},         {"--quiet=1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> store{"demo"};
        store.insert(store.end(), c.begin(), c.end());
        std::vector<char*> argv;
        for (std::string& s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        // Fresh options for each row, so nothing set by one row can affect the next.
        demo_options o;
        ::testing::internal::CaptureStderr();
        const options_result r = demo_parse_options(static_cast<int>(store.size()), argv.data(), o);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The failure text names only the first argument, which every row has; rows that share an
        // option, such as the --fps ones, look alike in it.
        EXPECT_EQ(r, options_result::bad_usage) << store[1];
        EXPECT_NE(err.find("Try 'demo --help'"), std::string::npos) << store[1] << ": " << err;
    }
}

TEST(DemoOptionsTest, ReasonsNameTheBadEntry)
{
    // The first entry is valid and the second is not, so the message has to pick out "jump" rather
    // than blame the whole list.
    const parsed p = parse({"--keys", "space@1,jump@2"});
    EXPECT_EQ(p.result, options_result::bad_usage);
    EXPECT_NE(p.err.find("unknown key 'jump'"), std::string::npos) << p.err;
}

} // namespace
