/*
 * Turns argv into a demo_options, checking each value as it is met and stopping at the first bad
 * one. demo_parse_options loops over getopt_long, stores the run's own options in its switch and
 * passes the capture group to parse_capture_option; comma lists go through split and then item by
 * item through parse_seconds. The helpers return false, bad() prints the reason as one line, and
 * the loop adds the help hint. Checks between two options wait for the end of the loop, as options
 * come in any order. Values go straight into the caller's struct, so after bad_usage it can be
 * partly filled.
 */
#include "frame/demo_options.h"

#include "frame/authoring.h"
#include "frame/capture_scale.h"

#include "platform/ptc.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// This text is a printf format: a literal percent sign has to be doubled, as in %%08.3f, and the
// %d and %s are filled by position with the default crf and then the default preset. Changing the
// order of those two lines means swapping the printf arguments in demo_parse_options too.
const char* const USAGE =
    "Usage: demo [OPTION]...\n"
    "Plays the Velmar demo show. Keys: escape quits and writes sync.txt; space records a\n"
    "time mark; Page Down or N moves on to the next part; after the show (parts three to six)\n"
    "any other key moves on too, except P, the arrow keys, Page Up, Home and F1.\n"
    "Authoring keys: P pauses and resumes; Left and Right seek 1 s back and forward (with\n"
    "Shift 10 s); Page Up goes to the start of the part (of the part before within 1 s of a\n"
    "start); Home restarts the show; F1 shows the timing overlay.\n"
    "\n"
    "  --fullscreen       desktop full screen, the 512 x 288 picture fitted to the screen\n"
    "  --scale N          window scale factor (default: the largest that fits the screen)\n"
    "  --no-vsync         do not wait for the display's refresh\n"
    "  --mute             no sound output\n"
    "  --headless         no window (implies --mute)\n"
    "  --fps N            virtual clock: every frame advances the demo clock by 1/N s (in a\n"
    "                     window the show then runs faster or slower than real time)\n"
    "  --keys LIST        scripted keys, comma-separated KEY@SECONDS; KEY is esc, space,\n"
    "                     next (a key left pending at the top of the next part loop), or an\n"
    "                     authoring key: pause, seek+1, seek-1, seek+10, seek-10, prev, home,\n"
    "                     overlay (while paused, SECONDS run on from the paused moment)\n"
    "  --dump-at LIST     comma-separated SECONDS: write the 512 x 384 console image as PNG\n"
    "                     at the first frame at or past each time, named dump-SSSS.mmm.png\n"
    "                     (seconds as %%08.3f, e.g. dump-0012.500.png)\n"
    "  --dump-dir DIR     where the dumps go (default: the working directory)\n"
    "  --start SECONDS    begin at that moment of the show: the clock starts there, parts that\n"
    "                     end by then are skipped and the music plays from the same place;\n"
    "                     from 276.46 on, the parts after the show run in the open console\n"
    "  --hash             at the end, print \"frame hash: HASH (N frames)\" over every shown\n"
    "                     512 x 384 frame, to compare runs on the same --fps\n"
    "  --capture FILE     render the show headless at --fps (default 60) into a video file\n"
    "                     with its music: .mp4 (H.264 and AAC), .mkv or .mov (H.264 and AAC,\n"
    "                     or PCM with --audio pcm), .avi (H.264 and PCM); a progress line\n"
    "                     goes to standard error\n"
    "  --capture-size S   native (512 x 384, the default), 720p, 1080p, 2160p or WxH: the\n"
    "                     512 x 288 picture scaled by the largest whole factor that fits,\n"
    "                     pixels kept sharp, centred on black\n"
    "  --capture-filter F sharp (the default) or smooth: fill the height, smoothly scaled\n"
    "  --audio A          aac or pcm: the capture's sound\n"
    "  --crf N            H.264 quality, 0 (lossless) to 51 (default %d)\n"
    "  --preset NAME      libx264 speed preset, ultrafast to placebo (default %s)\n"
    "  --from SECONDS     as --start\n"
    "  --until SECONDS    end the run at that moment of the show\n"
    "  --quiet            no progress line\n"
    "  --capture-without-display FILE\n"
    "                     where no display can be opened, say so and render as --capture FILE\n"
    "  --data DIR         the data set (default: ./data when it exists, else the project's\n"
    "                     data/ found from the program's own folder)\n"
    "  --verbose          also print the library's debug lines (quiet otherwise)\n"
    "  --loop[=N]         start the show again from 0 after its end, every piece of state\n"
    "                     reset (N passes; none: for ever); with --hash, one line per pass\n"
    "  --overlay          show the timing overlay from the start (window only)\n"
    "  --watch            reload a picture, texture, sprite, alpha or raw file, an ASC mesh or\n"
    "                     the scene when its file in the data folder changes (one line each;\n"
    "                     a file that fails to load keeps the old one and says why)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a failure to fix (no display, missing file), 2 bad usage.\n";

// The result is false every time, so a caller can report and fail in one expression: return
// bad(...), parse(...) || bad(...), or ok = bad(...).
bool bad(const char* what, const char* value, const std::string& reason)
{
    std::fprintf(stderr, "%s: invalid %s '%s': %s\n", program_invocation_short_name, what, value,
                 reason.c_str());
    return false;
}

// A whole-text number with nothing behind it.
bool parse_number(const char* text, double& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    // value is overwritten even when the text is then refused, as with 12 for "12x", so callers
    // must not use it after false.
    value = std::strtod(text, &end);
    // errno catches 1e999, end == text a text with no number such as abc, *end a tail as in 12x,
    // and isfinite the words inf and nan, which strtod reads without an error. Range tests in the
    // callers rely on the last one: a nan would slip through number < 0.001 || number > 100000.
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

// Reads a moment of the show; zero and fractions are allowed. The reason quotes the single item
// because bad() prints the whole argument: for --dump-at 1,x the line shows both '1,x' and 'x'.
bool parse_seconds(const std::string& text, double& value, std::string& reason)
{
    if (!parse_number(text.c_str(), value)) {
        reason = "'" + text + "' is not a number of seconds";
        return false;
    }
    if (value < 0) {
        reason = "'" + text + "' is before the start of the show";
        return false;
    }
    return true;
}

// Cuts at each comma and keeps empty items: "1,,2" gives 1, an empty item and 2, and an empty list
// gives one empty item. A doubled or trailing comma therefore reaches the item parsers and is
// refused there instead of being skipped.
std::vector<std::string> split(const char* list)
{
    std::vector<std::string> items;
    std::string item;
    for (const char* p = list;; ++p) {
        // The terminator counts as a last comma, so the final item is stored before the loop ends.
        if (*p == ',' || *p == '\0') {
            items.push_back(item);
            item.clear();
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    return items;
}

// The capture's own options (and --until), by their getopt codes.
enum capture_option_code { OPT_CAPTURE_SIZE = 512, OPT_CAPTURE_FILTER, OPT_AUDIO, OPT_CRF, OPT_PRESET, OPT_UNTIL,
                           OPT_QUIET };

// Handles one option of the capture group. False means the error line is already printed, except
// for a code outside the group, which gives false silently. arg is null for OPT_QUIET, which takes
// no argument; the other cases read it and rely on getopt having refused a missing one.
bool parse_capture_option(int code, const char* arg, demo_options& o)
{
    std::string reason;
    double number = 0;
    // c refers into o, so what is written through it lands in the caller's options; until is the
    // one value of this group kept in o itself.
    capture_options& c = o.capture_with;
    switch (code) {
    case OPT_CAPTURE_SIZE:
        return capture_parse_size(arg, c.width, c.height, reason) || bad("--capture-size", arg, reason);
    case OPT_CAPTURE_FILTER:
        if (std::strcmp(arg, "sharp") != 0 && std::strcmp(arg, "smooth") != 0)
            return bad("--capture-filter", arg, "sharp or smooth is expected");
        // The test above has left two possible words, so one comparison settles the value; --audio
        // works the same way.
        c.smooth = std::strcmp(arg, "smooth") == 0;
        return true;
    case OPT_AUDIO:
        if (std::strcmp(arg, "aac") != 0 && std::strcmp(arg, "pcm") != 0)
            return bad("--audio", arg, "aac or pcm is expected");
        c.audio = std::strcmp(arg, "pcm") == 0 ? video_audio::pcm : video_audio::aac;
        return true;
    case OPT_CRF:
        // The number is read as a double and then held to whole values: 23 and 23.0 pass, 23.5
        // fails the floor test. The range is tested before the cast, so the cast to int cannot
        // overflow.
        if (!parse_number(arg, number) || number != std::floor(number) || number < 0 || number > 51)
            return bad("--crf", arg, "a whole number from 0 to 51 is expected");
        c.crf = static_cast<int>(number);
        return true;
    // Any name that is not empty is accepted at this point, without a check against the list of
    // presets.
    case OPT_PRESET:
        if (*arg == '\0')
            return bad("--preset", arg, "an empty preset name");
        c.preset = arg;
        return true;
    case OPT_UNTIL:
        if (!parse_seconds(arg, o.until, reason))
            return bad("--until", arg, reason);
        // Zero is refused because until == 0 stands for no end of its own; demo_parse_options
        // later tests o.until > 0 to see whether an end was given.
        if (!(o.until > 0))
            return bad("--until", arg, "the run would end before it begins");
        return true;
    case OPT_QUIET:
        c.quiet = true;
        return true;
    default:
        return false;
    }
}

} // namespace

// Appends in the order written, without sorting, so a second --dump-at adds to the first. Items
// before a bad one stay in times when false is returned.
bool demo_parse_times(const char* list, std::vector<double>& times, std::string& reason)
{
    for (const std::string& item : split(list)) {
        double t;
        if (!parse_seconds(item, t, reason))
            return false;
        times.push_back(t);
    }
    return true;
}

bool demo_parse_keys(const char* list, std::vector<scripted_key>& keys, std::string& reason)
{
    for (const std::string& item : split(list)) {
        const size_t at = item.find('@');
        if (at == std::string::npos) {
            reason = "'" + item + "' is not KEY@SECONDS";
            return false;
        }
        const std::string name = item.substr(0, at);
        scripted_key k{0, 0, false};
        if (name == "esc")
            k.code = ptc::KEY_ESCAPE;
        else if (name == "space")
            k.code = ptc::KEY_SPACE;
        else if (name == "next") {
            // Of the three names spelled out here, this one alone sets at_top: the key is left
            // pending for the top of the next part loop.
            k.code = SCRIPT_NEXT_KEY;
            k.at_top = true;
        } else if (!authoring_script_key(name, k)) {
            // The authoring names are tried last, so a name is unknown once authoring_script_key
            // has turned it down as well. This list is written by hand and has to follow the names
            // accepted there.
            reason = "unknown key '" + name + "' (esc, space, next, pause, seek+1, seek-1, seek+10, seek-10, prev, "
                                              "home or overlay)";
            return false;
        }
        // The name is settled before the time, so an item wrong in both is reported for its name.
        // A missing time, as in esc@, is an empty text and is refused.
        if (!parse_seconds(item.substr(at + 1), k.time, reason))
            return false;
        keys.push_back(k);
    }
    return true;
}

// --help and --version return at once, so what follows them goes unchecked, while a bad value
// before them still gives bad_usage. Repeating an option with a single value replaces the earlier
// value; --keys and --dump-at add up. Options that are not given leave their fields untouched, so
// o has to arrive holding its defaults.
options_result demo_parse_options(int argc, char** argv, demo_options& o)
{
    // Codes start at 256 so that none equals a character code, such as 'h' or the '?' getopt
    // returns on an error. The capture codes start at 512 and meet these in the same switch, so
    // the two ranges must stay apart.
    enum { OPT_HELP = 256, OPT_VERSION, OPT_FULLSCREEN, OPT_SCALE, OPT_NO_VSYNC, OPT_MUTE, OPT_HEADLESS,
           OPT_FPS, OPT_KEYS, OPT_DUMP_AT, OPT_DUMP_DIR, OPT_START, OPT_HASH, OPT_CAPTURE,
           OPT_VERBOSE, OPT_DATA, OPT_FALLBACK_CAPTURE, OPT_LOOP, OPT_OVERLAY, OPT_WATCH };
    // The null third column makes getopt_long return the code in the fourth. start and from share
    // OPT_START, so the later one on the command line wins. The all-zero row marks the end of the
    // table for getopt_long and must stay last.
    static const option long_options[] = {
        {"help", no_argument, nullptr, OPT_HELP},
        {"version", no_argument, nullptr, OPT_VERSION},
        {"fullscreen", no_argument, nullptr, OPT_FULLSCREEN},
        {"scale", required_argument, nullptr, OPT_SCALE},
        {"no-vsync", no_argument, nullptr, OPT_NO_VSYNC},
        {"mute", no_argument, nullptr, OPT_MUTE},
        {"headless", no_argument, nullptr, OPT_HEADLESS},
        {"fps", required_argument, nullptr, OPT_FPS},
        {"keys", required_argument, nullptr, OPT_KEYS},
        {"dump-at", required_argument, nullptr, OPT_DUMP_AT},
        {"dump-dir", required_argument, nullptr, OPT_DUMP_DIR},
        {"start", required_argument, nullptr, OPT_START},
        {"hash", no_argument, nullptr, OPT_HASH},
        {"capture", required_argument, nullptr, OPT_CAPTURE},
        {"loop", optional_argument, nullptr, OPT_LOOP},
        {"overlay", no_argument, nullptr, OPT_OVERLAY},
        {"watch", no_argument, nullptr, OPT_WATCH},
        {"verbose", no_argument, nullptr, OPT_VERBOSE},
        {"data", required_argument, nullptr, OPT_DATA},
        {"capture-without-display", required_argument, nullptr, OPT_FALLBACK_CAPTURE},
        {"capture-size", required_argument, nullptr, OPT_CAPTURE_SIZE},
        {"capture-filter", required_argument, nullptr, OPT_CAPTURE_FILTER},
        {"audio", required_argument, nullptr, OPT_AUDIO},
        {"crf", required_argument, nullptr, OPT_CRF},
        {"preset", required_argument, nullptr, OPT_PRESET},
        {"from", required_argument, nullptr, OPT_START},
        {"until", required_argument, nullptr, OPT_UNTIL},
        {"quiet", no_argument, nullptr, OPT_QUIET},
        {nullptr, 0, nullptr, 0},
    };
    const char* hint = "Try 'demo --help' for more information.\n";
    optind = 0; // start afresh (glibc), so the parser can run more than once
    opterr = 1; // getopt prints the unknown-option and missing-argument lines
    for (;;) {
        // By default getopt_long moves plain arguments behind the options as it scans, so at -1
        // the options are used up and optind is the index of the first plain argument, which is
        // what the check after the loop reads.
        const int c = getopt_long(argc, argv, "h", long_options, nullptr);
        if (c == -1)
            break;
        std::string reason;
        bool ok = true;
        double number = 0;
        switch (c) {
        case 'h':
        case OPT_HELP:
            std::printf(USAGE, CAPTURE_DEFAULT_CRF, CAPTURE_DEFAULT_PRESET);
            return options_result::exit_ok;
        case OPT_VERSION:
            std::printf("demo (Velmar demosystem) %s\n", VELMAR_VERSION);
            return options_result::exit_ok;
        case OPT_FULLSCREEN: o.fullscreen = true; break;
        case OPT_NO_VSYNC: o.vsync = false; break;
        case OPT_MUTE: o.mute = true; break;
        case OPT_HEADLESS: o.headless = true; break;
        case OPT_SCALE:
            // 0 is refused although scale == 0 means the largest factor that fits: that choice is
            // made by leaving the option out.
            if (!parse_number(optarg, number) || number != std::floor(number) || number < 1 || number > 16)
                ok = bad("--scale", optarg, "a whole factor from 1 to 16 is expected");
            else
                o.scale = static_cast<int>(number);
            break;
        // At the bounds the rate below comes to 0.001 * 1000 = 1 tick per second and 100000 * 1000
        // = 100,000,000. An fps of 0 means the real clock, so it cannot be asked for as a virtual
        // rate.
        case OPT_FPS:
            // The virtual counter runs at fps * 1000 ticks per second.
            if (!parse_number(optarg, number) || number < 0.001 || number > 100000)
                ok = bad("--fps", optarg, "a frame rate from 0.001 to 100000 is expected");
            else
                o.fps = number;
            break;
        case OPT_KEYS:
            if (!demo_parse_keys(optarg, o.keys, reason))
                ok = bad("--keys", optarg, reason);
            break;
        case OPT_DUMP_AT:
            if (!demo_parse_times(optarg, o.dump_at, reason))
                ok = bad("--dump-at", optarg, reason);
            break;
        case OPT_DUMP_DIR:
            if (*optarg == '\0')
                ok = bad("--dump-dir", optarg, "an empty directory name");
            else
                o.dump_dir = optarg;
            break;
        case OPT_START:
            if (!parse_seconds(optarg, o.start, reason))
                ok = bad("--start", optarg, reason);
            break;
        case OPT_HASH: o.hash = true; break;
        case OPT_OVERLAY: o.overlay = true; break;
        case OPT_WATCH: o.watch = true; break;
        // optarg is set just for the form with an equals sign: --loop=3 gives 3 and --loop gives
        // -1. In "--loop 3" the 3 is a plain argument and is refused after the option loop.
        case OPT_LOOP: {
            o.loop = 0;
            if (optarg) {
                char* end = nullptr;
                errno = 0;
                const long n = std::strtol(optarg, &end, 10);
                // errno catches a count too large for long, end == optarg an empty or wordy one as
                // in --loop=, and *end a tail as in 3x. The upper limit also keeps the cast to int
                // exact.
                if (errno != 0 || end == optarg || *end != '\0' || n < 1 || n > 1000000)
                    ok = bad("--loop", optarg, "not a count of passes from 1 to 1000000");
                else
                    o.loop = static_cast<int>(n);
            } else {
                o.loop = -1; // for ever
            }
            break;
        }
        case OPT_CAPTURE:
            if (*optarg == '\0')
                ok = bad("--capture", optarg, "an empty file name");
            else
                o.capture = optarg;
            break;
        case OPT_VERBOSE: o.verbose = true; break;
        // An empty data_dir means that the folder is looked up, so an empty value let through here
        // would pass for an option not given.
        case OPT_DATA:
            if (*optarg == '\0')
                ok = bad("--data", optarg, "an empty folder name");
            else
                o.data_dir = optarg;
            break;
        case OPT_FALLBACK_CAPTURE:
            if (*optarg == '\0')
                ok = bad("--capture-without-display", optarg, "an empty file name");
            else
                o.fallback_capture = optarg;
            break;
        // parse_capture_option prints its own error line, so a false from it needs nothing more
        // than the hint below.
        case OPT_CAPTURE_SIZE:
        case OPT_CAPTURE_FILTER:
        case OPT_AUDIO:
        case OPT_CRF:
        case OPT_PRESET:
        case OPT_UNTIL:
        case OPT_QUIET:
            ok = parse_capture_option(c, optarg, o);
            break;
        default: // '?': getopt has said what was wrong
            ok = false;
            break;
        }
        // The specific error line is out by now, from bad() or from getopt, so the hint follows it
        // for both.
        if (!ok) {
            std::fputs(hint, stderr);
            return options_result::bad_usage;
        }
    }
    // Compared after the loop because --start may follow --until. Equal times are refused too:
    // --start 30 --until 30 would leave nothing to run. With no --until the first test fails and
    // any start is accepted.
    if (o.until > 0 && o.until <= o.start) {
        std::fprintf(stderr, "%s: --until %g is not after the start (%g)\n", program_invocation_short_name, o.until,
                     o.start);
        std::fputs(hint, stderr);
        return options_result::bad_usage;
    }
    // No plain arguments are taken, so one left over stops the run; the first of them is named.
    if (optind < argc) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\n", program_invocation_short_name, argv[optind]);
        std::fputs(hint, stderr);
        return options_result::bad_usage;
    }
    return options_result::run;
}
