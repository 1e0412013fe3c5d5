// Inside the console: what a backend does. The console itself keeps the image,
// the key queue and the open/closed state; a backend only shows pixels and
// turns window events into keys.
#pragma once
#include "platform/ptc.h"

#include <memory>

namespace ptc {

class console_backend {
public:
    virtual ~console_backend() = default;
    // Raises DynamicError (kind open_failed) when the display cannot be opened.
    virtual void open(const char* title, int width, int height, const console_options& options) = 0;
    virtual void close() = 0;
    virtual void present(const uint32_t* pixels, int width, int height) = 0;
    // Appends the keys of pending window events (the close button as escape).
    virtual void pump(std::deque<ptc::key>& keys) = 0;
};

std::unique_ptr<console_backend> make_headless_backend();
std::unique_ptr<console_backend> make_sdl_backend();

[[noreturn]] void raise(error_kind kind, std::string message);

} // namespace ptc
