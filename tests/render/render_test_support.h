// Helpers of the renderer suites: the program's render set-up, targets and
// textures fenced by inaccessible pages (a read or write past either end stops
// the test at once), and small image queries.
#pragma once
#include "render/clip.h"
#include "render/context.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace render_test {

constexpr int W = 512;
constexpr int H = 288;

// The renderer set-up of the show: viewport, line clip rectangle, screen window and near plane.
inline void setup_show_renderer()
{
    if (render_ctx.width != W || render_ctx.height != H || !render_ctx.zbuffer)
        render_init(W, H);
    render_set_clip_rect(1, 512, 288, 0);
    const vector3d tl(1, 0.01f, 0), tr(512 - 0.01f, 0.01f, 0), br(512 - 0.01f, 288 - 0.01f, 0),
        bl(1, 288 - 0.01f, 0);
    render_set_screen_clip(&tl, &tr, &br, &bl);
    const vector3d near_point(0, 0, -0.000001f), far_point(0, 0, -2000000);
    render_set_depth_clip(&near_point, &far_point);
    zbuffer_clear();
}

// count 32-bit words whose last word ends exactly at a PROT_NONE page and whose
// first word starts right after one when count * 4 is a multiple of the page size.
class fenced {
public:
    explicit fenced(size_t count, uint32_t fill = 0) : count_(count)
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t bytes = count * 4;
        size_t body = (bytes + page_ - 1) / page_ * page_;
        total_ = body + 2 * page_;
        base_ = static_cast<uint8_t*>(mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + page_ + body, page_, PROT_NONE);
        data_ = reinterpret_cast<uint32_t*>(base_ + page_ + body - bytes);
        for (size_t i = 0; i < count; ++i)
            data_[i] = fill;
    }
    ~fenced() { munmap(base_, total_); }
    fenced(const fenced&) = delete;
    fenced& operator=(const fenced&) = delete;

    uint32_t* data() { return data_; }
    uint32_t& operator[](size_t i) { return data_[i]; }
    size_t size() const { return count_; }

private:
    size_t count_, page_, total_;
    uint8_t* base_;
    uint32_t* data_;
};

struct target {
    fenced px{static_cast<size_t>(W) * H};
    explicit target(uint32_t fill = 0)
    {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = fill;
    }
    uint32_t* data() { return px.data(); }
    uint32_t at(int x, int y) { return px[static_cast<size_t>(y) * W + x]; }
    std::vector<uint32_t> copy()
    {
        return std::vector<uint32_t>(px.data(), px.data() + px.size());
    }
    // Written pixels (not equal to the background) of row y as [first, last], or {-1, -1}.
    std::pair<int, int> row_extent(int y, uint32_t background = 0)
    {
        int first = -1, last = -1;
        for (int x = 0; x < W; ++x)
            if (at(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    int written(uint32_t background = 0)
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); ++i)
            n += px[i] != background;
        return n;
    }
};

inline int32_t depth_at(int x, int y) { return render_ctx.zbuffer[y * W + x]; }

inline uint32_t rgb(int r, int g, int b)
{
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

} // namespace render_test
