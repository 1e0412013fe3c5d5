// The capture's scaling of one frame to 1080p YUV 4:2:0, as a ratio to memcpy of
// one 512 x 288 frame: the project's nearest-neighbour code beside libswscale's
// point filter doing the same job (the sharp path uses the former).
#include "bench_support.h"
#include "frame/capture_scale.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <string>

namespace {

std::vector<uint32_t> console_image()
{
    std::vector<uint32_t> image(512 * 384);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    return image;
}

void BM_capture_nearest_1080p(benchmark::State& s)
{
    static const std::vector<uint32_t> image = console_image();
    static capture_layout layout;
    static capture_yuv yuv;
    std::string reason;
    capture_layout_for(1920, 1080, false, layout, reason);
    capture_yuv_init(yuv, layout);
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [] { capture_scale_nearest(image.data(), layout, yuv); });
}
BENCHMARK(BM_capture_nearest_1080p);

void BM_capture_swscale_point_1080p(benchmark::State& s)
{
    static const std::vector<uint32_t> image = console_image();
    static std::vector<uint8_t> y(1920 * 1080), u(960 * 540), v(960 * 540);
    static SwsContext* sws = sws_getContext(512, 288, AV_PIX_FMT_BGR0, 1536, 864, AV_PIX_FMT_YUV420P,
                                            SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [] {
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(image.data() + 48 * 512)};
        const int src_stride[1] = {512 * 4};
        uint8_t* dst[3] = {y.data() + 108 * 1920 + 192, u.data() + 54 * 960 + 96, v.data() + 54 * 960 + 96};
        const int dst_stride[3] = {1920, 960, 960};
        sws_scale(sws, src, src_stride, 0, 288, dst, dst_stride);
    });
}
BENCHMARK(BM_capture_swscale_point_1080p);

} // namespace

BENCHMARK_MAIN();
