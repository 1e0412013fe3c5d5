#include "frame/demo_entry.h"

#include "frame/authoring_run.h"
#include "frame/capture.h"
#include "frame/data_dir.h"
#include "frame/demo_clock.h"
#include "frame/frame_hash.h"
#include "frame/frame_script.h"
#include "frame/music_player.h"
#include "frame/part_loop.h"
#include "frame/start_plan.h"
#include "frame/time_marks.h"
#include "log/quiet.h"
#include "platform/bass.h"
#include "platform/file_watch.h"
#include "platform/ptc.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What watches the shown frames of this run.
struct shown_watchers {
    frame_hash* hash = nullptr;
    capture* cap = nullptr;
    shown_observer observer = nullptr;
    double until = PART_UNTIL_KEY; // --until
};
shown_watchers watchers;

bool stop_run(float t)
{
    return static_cast<double>(t) >= watchers.until || (watchers.cap && capture_should_stop(*watchers.cap));
}

void on_shown(const ptc::console& console, float t)
{
    if (watchers.hash)
        frame_hash_add(*watchers.hash, console.image(),
                       static_cast<size_t>(console.width()) * static_cast<size_t>(console.height()));
    if (watchers.cap)
        capture_frame(*watchers.cap, console.image());
    if (watchers.observer)
        watchers.observer(console, t);
}

// --watch: the data folder's changes, taken at the start of a frame.
struct live_reload {
    file_watch watch;
    const show* shown = nullptr;
};
live_reload reloading;

void reload_changed_files()
{
    for (const std::string& path : file_watch_poll(reloading.watch)) {
        std::string line;
        if (reloading.shown->reload(path, line))
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    }
}

// A loop's pass is over: its hash line, and the next pass hashed afresh.
void end_of_pass()
{
    if (watchers.hash) {
        // What was asked for goes out even while the library's prints are quiet.
        std::fflush(stdout);
        const bool quiet = log_quiet();
        if (quiet)
            log_quiet_end();
        std::printf("%s\n", frame_hash_line(*watchers.hash).c_str());
        std::fflush(stdout);
        if (quiet)
            log_quiet_begin();
        *watchers.hash = frame_hash{};
    }
}

// Where the show ends: the last end time that is not "until a key".
double show_end_time(const show& s)
{
    double end = 0;
    for (int32_t i = 0; i < s.part_count; ++i)
        if (s.parts[i].end_time != PART_UNTIL_KEY && s.parts[i].end_time > end)
            end = s.parts[i].end_time;
    return end;
}

void close_clip(const show& s)
{
    if (s.clip_close)
        s.clip_close();
}

// The sound layer up; a device that fails is named once in one line (the
// message box), and the show goes on silent.
void open_music(music_player& player)
{
    music_init(player);
    system_set_message_subject("");
}

// One music file of the data set, played; one that cannot be played is named
// in one line and the show goes on without it.
void play_music(music_player& player, const char* name)
{
    const std::string path = data_path(name);
    if (!music_load(player, path.c_str()))
        std::fprintf(stderr, "%s: %s: the music cannot be played (%s); the show goes on without it\n",
                     program_invocation_short_name, path.c_str(), bass_error());
    music_play(player);
}

// A music file of the data set played from `seconds` in (a start, a jump).
void start_music_at(music_player& player, const char* name, double seconds)
{
    open_music(player);
    music_set_start_offset(seconds);
    play_music(player, name);
}

// --verbose: where a run from a later moment begins.
void say_where_it_starts(const show& s, const start_plan& plan, double start)
{
    const char* where = plan.first_part < s.part_count ? s.parts[plan.first_part].name : "no part";
    std::fprintf(stderr, "%s: --start %g: the run begins in %s%s\n", program_invocation_short_name, start, where,
                 plan.keep_console ? ", past the end of the show" : "");
}

// The run's images: what the show's load made goes back through its unload,
// and the black ones the run makes for a show that left them null are freed
// here, on every way out of the run (the frame loop repoints state.screen at
// the surface, so the images are remembered as they were made).
struct run_images {
    const show& owner;
    part_state& state;
    gtex screen{}, work{};
    ~run_images()
    {
        gtex_release(screen);
        gtex_release(work);
        if (owner.unload)
            owner.unload(state);
    }
};

int run_show(const demo_options& options, const show& show, frame_script& script)
{
    // Start-up 1: format, console, surface.
    const ptc::format format{32, 0xFF0000, 0xFF00, 0xFF, 0};
    ptc::console console;
    console.open(".", 512, 384, format, 0);
    ptc::surface surface(512, 384, format);

    // Start-up 2: the show's own loading. A file that fails to load ends the run
    // as a failure (status 1), after the console is shut down; the loader has
    // already said which file and why.
    part_state state{};
    run_images images{show, state};
    // The surface's picture rows, offered to the show as the place to draw.
    uint32_t* const surface_pixels = static_cast<uint32_t*>(surface.lock());
    surface.unlock();
    uint32_t* const picture = surface_pixels + SURFACE_FRAME_OFFSET;
    state.work = gtex{picture, picture, FRAME_WIDTH, FRAME_HEIGHT, FRAME_WIDTH * FRAME_HEIGHT,
                      FRAME_WIDTH * FRAME_HEIGHT * 4};
    if (!show.load(state)) {
        console.close();
        return 1;
    }
    // A show that leaves its console view or work image to the frame gets black ones.
    if (state.screen.pixels == nullptr)
        state.screen = images.screen = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    if (state.work.pixels == nullptr)
        state.work = images.work = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);

    // Start-up 3 to 5: the music, the clip clock's reference, the demo clock. A
    // run from a later moment starts the music of that moment at the same place
    // (or none past the end of the show) and skips the parts that end by then.
    const start_plan plan = start_plan_for(show, options.start, options.fps);
    if (options.verbose && options.start > 0)
        say_where_it_starts(show, plan, options.start);
    music_player player;
    // A start within the show is a jump there (seek.h), for a show that can
    // rewind its state; past its end the run starts in the parts after the show
    // with no music. A capture keeps its own start (it counts the clock from it).
    authoring_run run{&show, &options, &state, &player};
    run.start_music = start_music_at;
    const bool start_by_jump =
        options.start > 0 && show.rewind && !watchers.cap && authoring_can_jump_to(run, options.start);
    if (plan.music && !start_by_jump) {
        start_music_at(player, plan.music, plan.music_offset);
        run.music = plan.music;
    }
    if (show.start_clip_clock)
        show.start_clip_clock(start_by_jump ? 0 : options.start);
    if (options.start > 0 && !start_by_jump)
        timer_start_at(options.start);
    else
        timer_start();

    frame_io io{console, surface, &script, nullptr};
    if (watchers.hash || watchers.cap || watchers.observer)
        io.on_shown = on_shown;
    if (watchers.cap || watchers.until != PART_UNTIL_KEY)
        io.stop = stop_run;
    io.auth = &run.keys;
    if (options.watch && show.reload) {
        std::string why;
        reloading.shown = &show;
        if (file_watch_open(reloading.watch, data_dir(), why))
            io.frame_start = reload_changed_files;
        else
            std::fprintf(stderr, "%s: %s; the show runs without --watch\n", program_invocation_short_name, why.c_str());
    }
    run.keys.overlay = options.overlay;
    int32_t i = plan.first_part;
    bool jumped = false; // the part is entered by a jump: its entry was made by it
    if (start_by_jump) {
        authoring_jump_to_time(run, options.start);
        i = state.part;
        jumped = true;
    }
    int32_t passes = 1;
    while (i < show.part_count) {
        const part& p = show.parts[i];
        // The show over, a loop starts it again from 0.
        if (p.before == part_entry::end_of_show && !jumped && (options.loop < 0 || passes < options.loop)) {
            ++passes;
            end_of_pass();
            authoring_restart(run);
            script_rearm_dumps(script, demo_time);
            i = state.part;
            jumped = true;
            continue;
        }
        // The change of music of the part a run begins with was made at start-up.
        const part_entry before =
            jumped || (i == plan.first_part && p.before == part_entry::change_of_music) ? part_entry::none : p.before;
        switch (before) {
        case part_entry::none:
            break;
        case part_entry::change_of_music:
            music_free(player);
            Sleep(MUSIC_CHANGE_PAUSE_MS);
            if (watchers.cap)
                capture_catch_up(*watchers.cap); // the picture holds through the pause
            open_music(player);
            play_music(player, SECOND_MUSIC);
            run.music = SECOND_MUSIC;
            break;
        case part_entry::end_of_show:
            music_free(player);
            run.music = nullptr;
            close_clip(show);
            // The parts after the show then meet a closed console, whose first
            // operation ends the run through the handler; a run that starts past
            // the end of the show keeps it open so they can be seen.
            if (!options.keep_console_after_show && !plan.keep_console)
                console.close();
            break;
        }
        state.part = i;
        if (!jumped)
            state.frames = 0;
        jumped = false;
        run.keys.allow_jumps = authoring_in_show(run, i);
        const part_exit exit = part_run(p, state, io);
        if (exit == part_exit::stop)
            break;
        if (exit == part_exit::jump) {
            authoring_carry_out(run);
            script_rearm_dumps(script, demo_time);
            i = state.part;
            jumped = true;
            continue;
        }
        if (exit == part_exit::quit) {
            // Quit path: the frame rate's end reading, the report, then close.
            const int64_t clock_end = system_clock_ms();
            if (p.quit_closes_clip)
                close_clip(show);
            sync_write("sync.txt", clock_end);
            file_watch_close(reloading.watch);
            console.close();
            return 0; // the player's destructor frees the sound library
        }
        ++i;
    }

    // Shut-down after the last part.
    file_watch_close(reloading.watch);
    music_free(player);
    close_clip(show);
    console.close();
    return 0;
}

int run_guarded(const demo_options& options, const show& show, frame_script& script)
{
    try {
        return run_show(options, show, script);
    } catch (const ptc::DynamicError& e) {
        if (e.error_object().kind == ptc::error_kind::closed)
            return 0;
        ptc::report(e.error_object());
        return e.error_object().kind == ptc::error_kind::open_failed ? 1 : 0;
    }
}

} // namespace

int WinMain(const demo_options& given, const show& show, shown_observer observer)
{
    demo_options options = given;
    // Where no display can be opened, a run asked to render instead does so.
    std::string no_display;
    if (!options.fallback_capture.empty() && options.capture.empty() && !options.headless &&
        !ptc::display_available(no_display)) {
        std::fprintf(stderr, "%s: %s: rendering the show into %s instead\n", program_invocation_short_name,
                     no_display.c_str(), options.fallback_capture.c_str());
        options.capture = options.fallback_capture;
    }
    // A capture renders headless on the virtual clock (60 fps unless told).
    const bool capturing = !options.capture.empty();
    if (capturing) {
        options.headless = true;
        if (options.fps <= 0)
            options.fps = CAPTURE_DEFAULT_FPS;
    }
    // Dumps that could not be written fail now, not minutes into the show.
    std::string why;
    if (!options.dump_at.empty() && !script_dump_dir_ready(options.dump_dir, why)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
        return 1;
    }
    system_set_virtual_fps(options.fps);
    ptc::console_options console_options;
    console_options.headless = options.headless;
    console_options.fullscreen = options.fullscreen;
    console_options.scale = options.scale;
    console_options.vsync = options.vsync;
    ptc::set_console_options(console_options);
    // A headless run has nobody listening. A capture plays on no device at all,
    // so the mixer gives the music's samples when the capture pulls them.
    music_set_mute(options.mute || (options.headless && !capturing));
    music_set_output_device(capturing ? BASS_DEVICE_NONE : BASS_DEVICE_DEFAULT);
    frame_script script = script_prepare(options.keys, options.dump_at, options.dump_dir);

    // The capture's range: from the start to --until or the end of the show.
    const double until = options.until > 0 ? options.until : PART_UNTIL_KEY;
    capture cap;
    capture_options capture_with = options.capture_with;
    capture_with.path = options.capture;
    frame_hash hash;
    int status = 0;
    {
        // The library's debug prints go nowhere unless --verbose.
        const log_quiet_scope quiet(options.verbose);
        if (capturing &&
            !capture_open(cap, capture_with, options.fps, options.start, std::min(until, show_end_time(show))))
            return 1;
        watchers = {options.hash ? &hash : nullptr, capturing ? &cap : nullptr, observer, until};
        status = run_guarded(options, show, script);
        watchers = {};
        music_set_output_device(BASS_DEVICE_DEFAULT);
        if (capturing && !capture_close(cap))
            status = 1;
        else if (capturing && capture_interrupted())
            status = 130; // as a shell reports an interrupted command; the file is whole
    }
    if (status == 0 && !no_display.empty())
        std::fprintf(stderr, "%s: the show is in %s\n", program_invocation_short_name, options.capture.c_str());
    // However the run ended: the frames shown up to then.
    if (options.hash) {
        std::printf("%s\n", frame_hash_line(hash).c_str());
        std::fflush(stdout);
    }
    return status;
}

int demo_main(int argc, char** argv, const show& show)
{
    demo_options options;
    switch (demo_parse_options(argc, argv, options)) {
    case options_result::exit_ok:
        return 0;
    case options_result::bad_usage:
        return 2;
    case options_result::run:
        break;
    }
    std::string found;
    std::vector<std::string> looked;
    if (!data_dir_find(options.data_dir, data_dir_program_folder(), found, looked)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     data_dir_missing_line(options.data_dir, looked).c_str());
        return 1;
    }
    data_dir_set(found);
    if (options.verbose)
        std::fprintf(stderr, "%s: the data set is read from %s\n", program_invocation_short_name, found.c_str());
    return WinMain(options, show);
}
