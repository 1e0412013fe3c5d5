// The entry routine: opens the console, loads the show, starts the music and
// the demo clock, runs the parts in order and shuts down; escape in any frame
// takes the quit path, which writes sync.txt.
// A program describes its show as parts (part.h) and calls demo_main(argc, argv, show);
// each part runs through part_run (part_loop.h).
#pragma once
#include "frame/demo_options.h"
#include "frame/part.h"

namespace ptc {
class console;
}

// The first and second music files; the second starts at the change of music.
constexpr const char* FIRST_MUSIC = "data/music/DuskPlume1.mp3";
constexpr const char* SECOND_MUSIC = "data/music/tornel_amoeba2_test2.ogg";
// The frame rate of --capture when no --fps is given.
constexpr double CAPTURE_DEFAULT_FPS = 60;
// The pause between the two music files at the change of music, in ms.
constexpr unsigned MUSIC_CHANGE_PAUSE_MS = 200;

// Runs the show; returns the process status. Everything from the first console
// call on runs inside one handler for ptc::DynamicError: a console closed at
// the end of the show ends the run quietly with 0; a display that cannot be
// opened is reported and gives 1; any other console failure is reported and gives 0.
// A show whose loading fails gives 1; so does a --capture file that cannot be
// written (said in one line), the run then not starting or its file not whole,
// and a --dump-dir that cannot be made or written in (before the show starts).
// Standard output goes nowhere during the run unless options.verbose; the
// --hash line comes after it. Without a display, a run with
// --capture-without-display FILE says so and captures into FILE instead.
//
// `observer`, when given, is called after each frame is shown, besides the
// run's own observers (--hash): for harnesses such as the whole-show benchmark.
using shown_observer = void (*)(const ptc::console& console, float t);
// Runs `show` with `options` from the console's opening to the end; returns the process status.
int WinMain(const demo_options& options, const show& show, shown_observer observer = nullptr);

// The whole program around WinMain: parses the command line (--help and
// --version exit 0, bad usage exits 2), chooses the data folder (a missing
// one is said in one line, status 1) and runs the show with those options.
int demo_main(int argc, char** argv, const show& show);
