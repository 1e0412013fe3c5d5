#include "image/clip.h"

#include "loaders/input_limits.h"
#include "platform/system.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PAVISTREAM clip_stream = nullptr;
PGETFRAME clip_decoder = nullptr;
int32_t clip_width = 0;
int32_t clip_height = 0;
int32_t clip_frame_total = 0;
int32_t clip_ms_per_frame = 1;

namespace {

constexpr unsigned CLIP_MB_ICONEXCLAMATION = 0x30;
bool library_up = false;

} // namespace

gtex clip_open(const char* path)
{
    clip_close(); // one clip at a time
    AVIFileInit();
    library_up = true;
    if (AVIStreamOpenFromFileA(&clip_stream, path, streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK)
        MessageBoxA(nullptr, "Failed to open avi stream", "Error", MB_OK | CLIP_MB_ICONEXCLAMATION);

    AVISTREAMINFOA info{};
    clip_width = clip_height = 0;
    if (AVIStreamInfoA(clip_stream, &info, sizeof info) == AVIERR_OK) {
        clip_width = info.rcFrame.right - info.rcFrame.left;
        clip_height = info.rcFrame.bottom - info.rcFrame.top;
    }
    // The stream refuses frames over the clip frame limit; a rectangle that is
    // still outside it (or turned round) makes no image.
    const int64_t frame_pixels = int64_t{clip_width} * clip_height;
    if (clip_width < 0 || clip_height < 0 || frame_pixels > LIMIT_CLIP_FRAME_PIXELS)
        clip_width = clip_height = 0;
    gtex image = gtex_create(clip_width, clip_height, 0);

    clip_frame_total = AVIStreamLength(clip_stream);
    // A clip without frames (or faster than one frame per millisecond) keeps
    // 1 ms per frame so that the frame choice never divides by zero.
    clip_ms_per_frame = clip_frame_total > 0
                            ? AVIStreamSampleToTime(clip_stream, clip_frame_total) / clip_frame_total
                            : 0;
    if (clip_ms_per_frame < 1)
        clip_ms_per_frame = 1;

    clip_decoder = AVIStreamGetFrameOpen(clip_stream, nullptr);
    if (clip_decoder == nullptr)
        MessageBoxA(nullptr, "Failed to open AVI frame", "Error", MB_OK | CLIP_MB_ICONEXCLAMATION);
    return image;
}

namespace {

// Source pixel k (3 bytes B, G, R) to destination pixel count - 1 - k. The
// SSE2 form does eight pixels per step and must give the scalar form's bits.
template <bool Simd>
bool copy_bitmap(gtex dst, const void* bitmap)
{
    const uint8_t* dib = static_cast<const uint8_t*>(bitmap);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    if (header.biBitCount != 24 || header.biWidth <= 0 || header.biHeight <= 0 || dst.count <= 0)
        return false;
    // Pixels follow the header and its colour table of biClrUsed 4-byte entries.
    const uint8_t* src = dib + header.biSize + size_t{header.biClrUsed} * 4;
    int64_t n = int64_t{header.biWidth} * header.biHeight;
    if (n > dst.count)
        n = dst.count;
    uint32_t* d = dst.pixels + dst.count - 1;
    int64_t k = 0;
#if defined(__SSE2__)
    if constexpr (Simd) {
        // Eight pixels are 24 bytes, three little-endian 64-bit words, each
        // pixel 24 bits of them; they go out as two reversed groups of four.
        for (; k + 8 <= n; k += 8, src += 24) {
            uint64_t a, b, c;
            std::memcpy(&a, src, 8);
            std::memcpy(&b, src + 8, 8);
            std::memcpy(&c, src + 16, 8);
            const int p0 = static_cast<int>(a & 0xFFFFFFu);
            const int p1 = static_cast<int>((a >> 24) & 0xFFFFFFu);
            const int p2 = static_cast<int>((a >> 48 | b << 16) & 0xFFFFFFu);
            const int p3 = static_cast<int>((b >> 8) & 0xFFFFFFu);
            const int p4 = static_cast<int>((b >> 32) & 0xFFFFFFu);
            const int p5 = static_cast<int>((b >> 56 | c << 8) & 0xFFFFFFu);
            const int p6 = static_cast<int>((c >> 16) & 0xFFFFFFu);
            const int p7 = static_cast<int>(c >> 40);
            // _mm_set_epi32 takes the highest lane first: memory order p3 p2 p1 p0.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d - k - 3), _mm_set_epi32(p0, p1, p2, p3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d - k - 7), _mm_set_epi32(p4, p5, p6, p7));
        }
    }
#endif
    for (; k < n; ++k, src += 3)
        d[-k] = uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
    return true;
}

} // namespace

bool clip_copy_bitmap(gtex dst, const void* bitmap) { return copy_bitmap<true>(dst, bitmap); }

bool clip_copy_bitmap_scalar(gtex dst, const void* bitmap) { return copy_bitmap<false>(dst, bitmap); }

bool clip_frame(gtex dst, int frame)
{
    if (clip_decoder == nullptr || frame < 0 || frame >= clip_frame_total || dst.count <= 0)
        return false;
    const void* dib = AVIStreamGetFrame(clip_decoder, frame);
    return dib != nullptr && clip_copy_bitmap(dst, dib);
}

void clip_close()
{
    if (clip_decoder != nullptr)
        AVIStreamGetFrameClose(clip_decoder);
    if (clip_stream != nullptr)
        AVIStreamRelease(clip_stream);
    clip_decoder = nullptr;
    clip_stream = nullptr;
    if (library_up)
        AVIFileExit();
    library_up = false;
}
