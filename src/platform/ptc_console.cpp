/*
 * Keeps the console's image, its key queue and its open or closed state, and hands the showing to
 * a backend. The image lives in one of two places: the pixels of a surface shown in place, or the
 * console's own image_. A shown surface and its console point at each other through shown_ and
 * shown_on_, and both pointers must change together. Copying a surface only sets this link;
 * update() then presents the pixels and collects keys.
 */
#include "platform/ptc.h"
#include "platform/ptc_backend.h"
#include "platform/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ptc {

namespace {
console_options current_options;
}

// The base copies e.message before e is moved from, because bases are initialised ahead of
// members.
DynamicError::DynamicError(ptc::error e) : std::runtime_error(e.message), error_(std::move(e)) {}

void raise(error_kind kind, std::string message)
{
    throw DynamicError(ptc::error{kind, std::move(message)});
}

void report(const error& e)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.message.c_str());
}

void set_console_options(const console_options& options) { current_options = options; }
const console_options& get_console_options() { return current_options; }

// --- console -----------------------------------------------------------------

console::console() = default;

// A surface may outlive its console, so its back pointer is cleared here; otherwise the surface's
// destructor would call detach() on a dead console.
console::~console()
{
    if (shown_ != nullptr)
        shown_->shown_on_ = nullptr;
    if (opened_ && !closed_ && backend_)
        backend_->close();
}

void console::show(const surface& s)
{
    // Copying the same surface every frame ends here, with no pixels moved.
    if (shown_ == &s)
        return;
    if (shown_ != nullptr)
        shown_->shown_on_ = nullptr;
    // A surface is shown in place by one console at a time. The other console takes its own copy
    // first, and its detach() clears s.shown_on_, so this must come before the new link is set.
    if (s.shown_on_ != nullptr)
        s.shown_on_->detach();
    shown_ = &s;
    s.shown_on_ = this;
}

void console::detach()
{
    if (shown_ == nullptr)
        return;
    // The sizes agree because copy() runs check_fits() before show(), so image_.size() pixels can
    // be read from the surface.
    std::memcpy(image_.data(), shown_->pixels_.data(), image_.size() * sizeof(uint32_t));
    shown_->shown_on_ = nullptr;
    shown_ = nullptr;
}

void console::check_open() const
{
    if (closed_)
        raise(error_kind::closed, "the console is closed");
    if (!opened_)
        raise(error_kind::failure, "the console is not open");
}

void console::open(const char* title, int width, int height, const format& f, int)
{
    if (closed_)
        raise(error_kind::closed, "the console is closed");
    if (opened_)
        raise(error_kind::failure, "the console is already open");
    if (f.bits != 32 || f.r != 0xFF0000 || f.g != 0xFF00 || f.b != 0xFF)
        raise(error_kind::failure, "unsupported pixel format (32-bit 0xFF0000/0xFF00/0xFF only)");
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        raise(error_kind::failure, "bad console size " + std::to_string(width) + " x " + std::to_string(height));
    // The backend stays local until its open() returns. If that raises, the console is still
    // unopened and open() may be called again.
    std::unique_ptr<console_backend> backend =
        current_options.headless ? make_headless_backend() : make_sdl_backend();
    backend->open(title, width, height, current_options);
    backend_ = std::move(backend);
    width_ = width;
    height_ = height;
    image_.assign(static_cast<size_t>(width) * height, 0);
    opened_ = true;
}

void console::close()
{
    check_open();
    backend_->close();
    // closed_ is never reset, so a closed console cannot be opened again; keys still waiting are
    // dropped.
    closed_ = true;
    keys_.clear();
}

void console::update()
{
    check_open();
    // The painter draws on a copy, so that image() and write_png() never include the overlay. The
    // copy is made anew each time, as the painter has altered the last one.
    if (painter_ && !get_console_options().headless) {
        const uint32_t* frame = image();
        overlay_image_.assign(frame, frame + static_cast<size_t>(width_) * static_cast<size_t>(height_));
        painter_(overlay_image_.data(), width_, height_, painter_user_);
        backend_->present(overlay_image_.data(), width_, height_);
    } else {
        backend_->present(image(), width_, height_);
    }
    pump();
    // A shown frame is what moves the virtual clock on.
    system_advance_frame();
}

void console::pump() { backend_->pump(keys_); }

void console::set_overlay(overlay_painter painter, void* user)
{
    painter_ = painter;
    painter_user_ = user;
}

bool console::key()
{
    check_open();
    pump();
    return !keys_.empty();
}

ptc::key console::read()
{
    check_open();
    pump();
    if (keys_.empty())
        raise(error_kind::failure, "no key pending");
    ptc::key k = keys_.front();
    keys_.pop_front();
    return k;
}

void console::push_key(const ptc::key& k)
{
    check_open();
    keys_.push_back(k);
}

bool console::take_key(int code)
{
    check_open();
    // Only the front of the queue is looked at, so a different key ahead of the wanted one makes
    // this false. Window events are not pumped here: it sees keys queued by push_key() or an
    // earlier pump.
    if (keys_.empty() || keys_.front().code != code)
        return false;
    keys_.pop_front();
    return true;
}

bool console::peek(ptc::key& k)
{
    check_open();
    pump();
    if (keys_.empty())
        return false;
    k = keys_.front();
    return true;
}

int console::width() const { return width_; }
int console::height() const { return height_; }
const uint32_t* console::image() const { return shown_ != nullptr ? shown_->pixels_.data() : image_.data(); }

void console::write_png(const char* path) const
{
    check_open();
    ptc::write_png(path, image(), width_, height_);
}

void console::check_fits(int width, int height) const
{
    check_open();
    if (width != width_ || height != height_)
        raise(error_kind::failure, "surface of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " does not match the console");
}

void console::load(const uint32_t* pixels, int width, int height)
{
    check_fits(width, height);
    // The link is dropped without detach(), since the whole of image_ is overwritten next and
    // saving the surface's pixels would be wasted work.
    if (shown_ != nullptr) {
        shown_->shown_on_ = nullptr;
        shown_ = nullptr;
    }
    std::memcpy(image_.data(), pixels, image_.size() * sizeof(uint32_t));
}

// --- surface -----------------------------------------------------------------

surface::surface(int width, int height, const format& f) : width_(width), height_(height)
{
    if (f.bits != 32)
        raise(error_kind::failure, "unsupported surface format (32 bits only)");
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        raise(error_kind::failure, "bad surface size " + std::to_string(width) + " x " + std::to_string(height));
    // A new surface is black.
    pixels_.assign(static_cast<size_t>(width) * height, 0);
}

surface::~surface()
{
    // pixels_ still exists while this body runs, so the console can copy the last picture before
    // it goes.
    if (shown_on_ != nullptr)
        shown_on_->detach();
}

void* surface::lock()
{
    if (locked_)
        raise(error_kind::failure, "the surface is already locked");
    locked_ = true;
    // The pointer stays the same across locks, as pixels_ is never resized after construction.
    return pixels_.data();
}

void surface::unlock()
{
    if (!locked_)
        raise(error_kind::failure, "the surface is not locked");
    locked_ = false;
}

void surface::copy(console& target) const
{
    if (locked_)
        raise(error_kind::failure, "copy of a locked surface");
    // A surface of another size raises before any link changes, leaving the console showing what
    // it did before.
    target.check_fits(width_, height_);
    target.show(*this);
}

} // namespace ptc
