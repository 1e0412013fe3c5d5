// The pixel console the demo shows its pictures through: one 32-bit format,
// one console (a window, or plain memory when headless) and one surface.
//
// Every failure is raised as ptc::DynamicError carrying a ptc::error; once a
// console has been closed, every further operation on it raises one of kind
// error_kind::closed.
// Use: set_console_options, console::open; then each frame lock the surface, draw into
// its pixels, unlock, copy it to the console and update the console; keys with key() and
// read().
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ptc {

enum class error_kind {
    failure,     // an operation that cannot be done (bad format, surface locked twice, ...)
    closed,      // an operation on a console that has been closed
    open_failed, // no display, or the window could not be made; the user must fix it
};

// The library's error object.
struct error {
    error_kind kind;
    std::string message;
};

class DynamicError : public std::runtime_error {
public:
    // The exception of e, with e.message as its what().
    explicit DynamicError(error e);
    // The error object it carries.
    const ptc::error& error_object() const { return error_; }

private:
    ptc::error error_;
};

// The report operation: one line "PROGRAM: MESSAGE" on standard error.
void report(const error& e);

// A direct-colour pixel format. The console takes only 32 bits with
// red 0xFF0000, green 0xFF00, blue 0xFF (pixels 0x00RRGGBB, bytes B, G, R, X).
struct format {
    int bits;
    uint32_t r, g, b, a;
};

// Key codes the demo looks at; other keys arrive with codes of their own.
// Letters come as their upper-case character, other printable keys as their
// character; keys without a character get codes above 0xFF (below).
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_F1 = 0x13A;
constexpr int KEY_HOME = 0x14A;
constexpr int KEY_PAGE_UP = 0x14B;
constexpr int KEY_PAGE_DOWN = 0x14E;
constexpr int KEY_RIGHT = 0x14F;
constexpr int KEY_LEFT = 0x150;

struct key {
    int code;
    bool alt, shift, control;
};

// How consoles open; set once before console::open.
struct console_options {
    bool headless = false;   // no window: the console is memory only
    bool fullscreen = false; // desktop full screen fitting the 512 x 288 picture
    int scale = 0;           // window scale factor; 0 picks the largest that fits the screen
    bool vsync = true;       // wait for the display's refresh (falls back when refused)
};
// Sets how the next console::open opens.
void set_console_options(const console_options& options);
// The options set last (the defaults until then).
const console_options& get_console_options();

// No display: SDL quietly falls back to its invisible "offscreen" or "dummy"
// video driver when no display answers. Such a driver counts as a display only
// when the user asked for it by name (SDL_VIDEODRIVER, `asked`); a window on it
// would be seen by nobody.
bool video_driver_shows(const char* driver, const char* asked);
// The video driver SDL chose at the last attempt to open a window ("" when
// none could be started).
const std::string& chosen_video_driver();
// Whether a window can be opened here, without opening one; false with the
// reason ("no display available (use --headless)").
bool display_available(std::string& why);

class console_backend;
class surface;

class console {
public:
    // A console not yet open.
    console();
    // Closes the console when it is still open.
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Opens the window (or the headless memory) of width x height pixels.
    // pages is accepted for the library's calling form and not used.
    void open(const char* title, int width, int height, const format& f, int pages = 0);
    // Closes the window; every later operation raises (error_kind::closed).
    void close();
    // Shows the console's image (the surface last copied to it, read in place).
    void update();
    // True when a key is pending; pumps the window's events first.
    bool key();
    // Takes the oldest pending key; raises when none is pending (never blocks).
    ptc::key read();
    // Queues a key as if it had been pressed (scripted input).
    void push_key(const ptc::key& k);
    // Takes the oldest pending key when it has this code; false (and nothing taken) otherwise.
    bool take_key(int code);
    // The oldest pending key, left pending; false when none is (pumps first).
    bool peek(ptc::key& k);

    // Width in pixels as opened.
    int width() const;
    // Height in pixels as opened.
    int height() const;
    // The console's image, width * height pixels: the pixels of the surface last
    // copied to it (in place, so drawing into that surface changes them), or its
    // own copy of them once that surface is gone.
    const uint32_t* image() const;
    // Writes the console's image as an RGB PNG file.
    void write_png(const char* path) const;

    // Copies width x height pixels into the console's own image.
    void load(const uint32_t* pixels, int width, int height);

    // Something drawn over the image on the window only (a headless console
    // never draws it): update() shows a copy of the image the painter has drawn
    // on; image(), dumps and everything read from the console stay the frame
    // itself. A null painter removes it.
    using overlay_painter = void (*)(uint32_t* pixels, int width, int height, void* user);
    void set_overlay(overlay_painter painter, void* user);

private:
    friend class surface;
    void check_open() const;
    // Open, and the given size is the console's.
    void check_fits(int width, int height) const;
    void pump();
    // Shows s in place from now on (surface::copy).
    void show(const surface& s);
    // Stops showing a surface: its pixels become the console's own image.
    void detach();

    std::unique_ptr<console_backend> backend_;
    std::vector<uint32_t> image_;
    const surface* shown_ = nullptr; // the surface shown in place, if any
    std::vector<uint32_t> overlay_image_; // the image with the overlay, for the window
    overlay_painter painter_ = nullptr;
    void* painter_user_ = nullptr;
    std::deque<ptc::key> keys_;
    int width_ = 0, height_ = 0;
    bool opened_ = false, closed_ = false;
};

class surface {
public:
    // A black width x height surface; a format of other than 32 bits or a size outside 1..8192 raises.
    surface(int width, int height, const format& f);
    ~surface();
    surface(const surface&) = delete;
    surface& operator=(const surface&) = delete;
    // The pixels, rows of width pixels one directly behind the other; the same
    // pixels at every lock for the surface's whole life.
    void* lock();
    // Ends the lock (raises when not locked); copy needs an unlocked surface.
    void unlock();
    // Makes the console show this surface. The console reads the pixels in place
    // (the frame is not copied), and keeps a copy of its own when the surface
    // goes first or another console is given it.
    void copy(console& target) const;
    // Width in pixels.
    int width() const { return width_; }
    // Height in pixels.
    int height() const { return height_; }

private:
    friend class console;
    std::vector<uint32_t> pixels_;
    int width_, height_;
    bool locked_ = false;
    mutable console* shown_on_ = nullptr; // the console showing these pixels in place
};

// Writes 0x00RRGGBB pixels as an RGB PNG; on failure raises with the file and reason.
void write_png(const char* path, const uint32_t* pixels, int width, int height);

} // namespace ptc
