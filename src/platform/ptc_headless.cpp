// The null backend: no window, nothing shown, no events. The console's image
// stays readable (console::image, console::write_png).
#include "platform/ptc_backend.h"

namespace ptc {

namespace {

class headless_backend final : public console_backend {
public:
    void open(const char*, int, int, const console_options&) override {}
    void close() override {}
    void present(const uint32_t*, int, int) override {}
    void pump(std::deque<ptc::key>&) override {}
};

} // namespace

std::unique_ptr<console_backend> make_headless_backend() { return std::make_unique<headless_backend>(); }

} // namespace ptc
