// Video clip: the per-frame bitmap unpacking and whole decode steps at the
// show's 512 x 288, as ratios to a memcpy of one frame.
#include "bench_support.h"
#include "image/clip.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 512, H = 288, FRAMES = 100;

template <bool (*Copy)(gtex, const void*)>
void copy_bitmap(benchmark::State& s)
{
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + W * H * 3);
    BITMAPINFOHEADER h{40, W, H, 1, 24, 0, W * H * 3, 0, 0, 0, 0};
    std::memcpy(dib.data(), &h, sizeof h);
    for (size_t i = sizeof h; i < dib.size(); ++i)
        dib[i] = static_cast<uint8_t>(i * 7);
    gtex dst = gtex_create(W, H, 0);
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [&] { Copy(dst, dib.data()); });
    gtex_release(dst);
}

void BM_clip_copy_bitmap(benchmark::State& s) { copy_bitmap<clip_copy_bitmap>(s); }
void BM_clip_copy_bitmap_scalar(benchmark::State& s) { copy_bitmap<clip_copy_bitmap_scalar>(s); }

// Clips are made once with the ffmpeg tool; without it the benchmark is skipped.
bool make_clip(const std::string& path, const char* codec)
{
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=512x288:rate=25 -frames:v " +
                            std::to_string(FRAMES) + " -c:v " + codec + " " + path;
    return std::system(cmd.c_str()) == 0;
}

void forward(benchmark::State& s, const char* codec)
{
    const std::string path = "bench_clip_" + std::to_string(reinterpret_cast<uintptr_t>(codec) % 1000) + ".avi";
    if (!make_clip(path, codec)) {
        s.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    gtex img = clip_open(path.c_str());
    int frame = 0;
    // One frame after the other, as the show asks for them; a wrap seeks back.
    bench::run_ratio(s, bench::frame_memcpy_ns(), "x_memcpy", [&] {
        clip_frame(img, frame);
        frame = (frame + 1) % clip_frame_total;
    });
    clip_close();
    gtex_release(img);
    std::remove(path.c_str());
}

void BM_clip_forward_rawvideo(benchmark::State& s) { forward(s, "rawvideo -pix_fmt bgr24"); }
void BM_clip_forward_mjpeg(benchmark::State& s) { forward(s, "mjpeg -q:v 3"); }
void BM_clip_forward_mpeg4(benchmark::State& s) { forward(s, "mpeg4 -q:v 3 -g 25"); }

BENCHMARK(BM_clip_copy_bitmap);
BENCHMARK(BM_clip_copy_bitmap_scalar);
BENCHMARK(BM_clip_forward_rawvideo);
BENCHMARK(BM_clip_forward_mjpeg);
BENCHMARK(BM_clip_forward_mpeg4);

} // namespace

BENCHMARK_MAIN();
