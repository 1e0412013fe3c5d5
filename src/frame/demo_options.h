// The demo's command line, in the usual GNU form. With no options the demo
// plays the show in a window with its music on the real clock.
// demo_main parses them and WinMain runs a show with them (demo_entry.h).
#pragma once
#include "frame/capture_options.h"
#include "frame/frame_script.h"

#include <string>
#include <vector>

struct demo_options {
    bool fullscreen = false;
    int scale = 0;          // --scale N: window scale factor; 0 picks the largest that fits
    bool vsync = true;      // --no-vsync clears it
    bool mute = false;
    bool headless = false;
    double fps = 0;         // --fps N: virtual clock of N frames per second; 0 = real clock
    std::vector<scripted_key> keys;   // --keys
    std::vector<double> dump_at;      // --dump-at
    std::string dump_dir = ".";       // --dump-dir

    double start = 0;              // --start SECONDS: where the show begins (>= 0)
    bool hash = false;             // --hash: print the frame hash at the end of the run
    std::string capture;           // --capture FILE: render into this video file (headless)
    int loop = 0;                  // --loop[=N]: the show again from 0 after its end; N passes (-1: for ever, 0: no loop)
    bool watch = false;            // --watch: reload the show's files when they change
    bool overlay = false;          // --overlay: the timing overlay from the start (F1 toggles it)
    bool verbose = false;          // --verbose: the library's debug prints and log lines too
    std::string data_dir;          // --data DIR: where the data set is; empty: looked up (data_dir.h)
    // --capture-without-display FILE: where no display can be opened, render
    // into FILE as --capture does instead of failing (make run).
    std::string fallback_capture;
    capture_options capture_with;  // --capture-size, --capture-filter, --audio, --crf, --preset, --quiet
    double until = 0;              // --until SECONDS: the run ends there (0: no end of its own)
    // Read by the entry routine: the end of the show leaves the console open, so
    // parts three to six are seen. A run that starts past the end of the show
    // keeps it open whatever this says.
    bool keep_console_after_show = false;
};

// What demo_parse_options asks of its caller.
enum class options_result { run, exit_ok, bad_usage };

// Parses argv into options. --help and --version print to standard output
// (exit_ok); bad usage prints one line and a hint to standard error (bad_usage, status 2).
options_result demo_parse_options(int argc, char** argv, demo_options& options);

// Parses "KEY@SECONDS,..." (KEY: esc, space, next); false on a bad entry, with the reason.
bool demo_parse_keys(const char* list, std::vector<scripted_key>& keys, std::string& reason);
// Parses "SECONDS,..."; false on a bad entry, with the reason.
bool demo_parse_times(const char* list, std::vector<double>& times, std::string& reason);

// Code of the key a "next" script entry leaves pending: one no keyboard gives
// (the window's keys have codes below 0x200), so a scripted next keeps its own
// rule in the part loop (part_loop.h).
constexpr int SCRIPT_NEXT_KEY = 0x200;
