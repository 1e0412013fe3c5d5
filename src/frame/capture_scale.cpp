#include "frame/capture_scale.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int PICTURE_WIDTH = 512, PICTURE_HEIGHT = 288, PICTURE_ROW = 48;
constexpr int CONSOLE_WIDTH = 512;
constexpr int MAX_SIDE = 8192;

// BT.709, limited range, in 16.16 fixed point: Y = 16 + 219/255 (0.2126 R +
// 0.7152 G + 0.0722 B); U and V from B - Y and R - Y, 224/255 of full swing.
// The chroma rows sum to 0, so every grey has U = V = 128 exactly.
constexpr int32_t YR = 11966, YG = 40254, YB = 4064;
constexpr int32_t UR = -6596, UG = -22189, UB = 28785;
constexpr int32_t VR = 28784, VG = -26145, VB = -2639;
// One half in 16.16, added before each >> 16 so the shift rounds to nearest instead of down.
constexpr int32_t HALF = 1 << 15;

// The digit test comes first because strtol would also accept leading spaces and a sign. `end` is
// set only once strtol runs, so a caller must see true before it reads *end.
bool parse_side(const char* text, char*& end, int& value)
{
    if (*text < '0' || *text > '9')
        return false;
    // strtol leaves errno alone on success, so an old value would look like an overflow here.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || v <= 0 || v > MAX_SIDE)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// width and height are written only on success; on failure they keep their values and only reason
// changes.
bool capture_parse_size(const char* text, int& width, int& height, std::string& reason)
{
    struct preset {
        const char* name;
        int width, height;
    };
    static const preset presets[] = {{"native", 0, 0}, {"720p", 1280, 720}, {"1080p", 1920, 1080}, {"2160p", 3840, 2160}};
    for (const preset& p : presets)
        if (std::strcmp(text, p.name) == 0) {
            width = p.width;
            height = p.height;
            return true;
        }
    char* end = nullptr;
    int w = 0, h = 0;
    // The || chain stops at the first failure, so *end is read only after a side was parsed.
    // "1920x1080" leaves end at the x, then at the closing zero; "1920x1080p" fails the last test.
    if (!parse_side(text, end, w) || (*end != 'x' && *end != 'X') || !parse_side(end + 1, end, h) || *end != '\0') {
        reason = "native, 720p, 1080p, 2160p or WIDTHxHEIGHT (up to 8192) is expected";
        return false;
    }
    // The chroma planes have half the width and height, so an odd side would leave a luma column
    // or row without a chroma sample.
    if ((w & 1) || (h & 1)) {
        reason = "the width and height must be even";
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool capture_layout_for(int width, int height, bool smooth, capture_layout& l, std::string& reason)
{
    l = capture_layout{};
    l.smooth = smooth;
    if (width == 0 && height == 0)
        return true; // the console image as it is
    l.width = width;
    l.height = height;
    l.source_width = PICTURE_WIDTH;
    l.source_height = PICTURE_HEIGHT;
    l.source_row = PICTURE_ROW;
    if (smooth) {
        // Fill the height (or the width, when the frame is narrower than 16:9), even sizes.
        l.factor = 0;
        // Compares the frame's shape with 512:288 by cross-multiplying, in 64 bits and without
        // fractions. 1440 x 1080 gives 414720 against 552960, so the width decides: w = 1440, h =
        // 810.
        if (static_cast<int64_t>(width) * PICTURE_HEIGHT >= static_cast<int64_t>(height) * PICTURE_WIDTH) {
            l.h = height;
            l.w = std::min(width, static_cast<int>(static_cast<int64_t>(height) * PICTURE_WIDTH / PICTURE_HEIGHT) & ~1);
        } else {
            l.w = width;
            l.h = std::min(height, static_cast<int>(static_cast<int64_t>(width) * PICTURE_HEIGHT / PICTURE_WIDTH) & ~1);
        }
        if (l.w < 2 || l.h < 2) {
            reason = "the frame is too small for the picture";
            return false;
        }
    } else {
        // Integer division rounds down and the smaller quotient fits both ways. 1920 x 1080 gives
        // min(3, 3) = 3: a 1536 x 864 picture at x = 192, y = 108.
        l.factor = std::min(width / PICTURE_WIDTH, height / PICTURE_HEIGHT);
        if (l.factor < 1) {
            reason = "the frame is smaller than the 512 x 288 picture";
            return false;
        }
        l.w = PICTURE_WIDTH * l.factor;
        l.h = PICTURE_HEIGHT * l.factor;
    }
    // Centred; even offsets keep the chroma of a smooth picture aligned.
    l.x = ((width - l.w) / 2) & ~1;
    l.y = ((height - l.h) / 2) & ~1;
    return true;
}

void capture_yuv_init_work(capture_yuv& out, const capture_layout& l)
{
    out.width = l.width;
    out.height = l.height;
    const int factor = std::max(1, l.factor);
    out.column.assign(static_cast<size_t>(l.width), l.source_width);
    out.row.assign(static_cast<size_t>(l.height), l.source_height);
    for (int x = l.x; x < l.x + l.w; ++x)
        out.column[static_cast<size_t>(x)] = (x - l.x) / factor;
    for (int y = l.y; y < l.y + l.h; ++y)
        out.row[static_cast<size_t>(y)] = (y - l.y) / factor;
    const size_t plane = static_cast<size_t>(l.source_width + 1) * (l.source_height + 1);
    out.py.assign(plane, 16);
    out.pu.assign(plane, 128);
    out.pv.assign(plane, 128);
    out.hu.assign(static_cast<size_t>(l.source_height + 1) * (l.width / 2), 256);
    out.hv.assign(out.hu.size(), 256);
}

void capture_yuv_init(capture_yuv& out, const capture_layout& l)
{
    capture_yuv_init_work(out, l);
    out.y.assign(static_cast<size_t>(l.width) * l.height, 16);
    out.u.assign(static_cast<size_t>(l.width / 2) * (l.height / 2), 128);
    out.v.assign(out.u.size(), 128);
}

namespace {

// One picture row to Y, U and V (4:4:4): a plain loop the compiler vectorises.
[[gnu::always_inline]] inline void convert_row(const uint32_t* in, uint8_t* py, uint8_t* pu, uint8_t* pv, int n)
{
    for (int x = 0; x < n; ++x) {
        const int32_t R = static_cast<int32_t>((in[x] >> 16) & 0xFF), G = static_cast<int32_t>((in[x] >> 8) & 0xFF),
                      B = static_cast<int32_t>(in[x] & 0xFF);
        py[x] = static_cast<uint8_t>(16 + ((YR * R + YG * G + YB * B + HALF) >> 16));
        pu[x] = static_cast<uint8_t>(((128 << 16) + UR * R + UG * G + UB * B + HALF) >> 16);
        pv[x] = static_cast<uint8_t>(((128 << 16) + VR * R + VG * G + VB * B + HALF) >> 16);
    }
}

// A row of luma, each pixel k wide (K = 0: k known at run time only).
template <int K>
[[gnu::always_inline]] inline void expand_luma_row(uint8_t* o, const uint8_t* py, int n, [[maybe_unused]] int k)
{
    if constexpr (K == 1) {
        std::memcpy(o, py, static_cast<size_t>(n));
    } else if constexpr (K == 2) {
        for (int x = 0; x < n; ++x) {
            const uint16_t v = static_cast<uint16_t>(py[x] * 0x0101u);
            std::memcpy(o + 2 * x, &v, 2);
        }
    } else if constexpr (K == 3) {
        // Four bytes a pixel, each store overlapping the next; the last pixel
        // by itself, so nothing is written past the row.
        for (int x = 0; x + 1 < n; ++x) {
            const uint32_t v = py[x] * 0x01010101u;
            std::memcpy(o + 3 * x, &v, 4);
        }
        o[3 * n - 3] = o[3 * n - 2] = o[3 * n - 1] = py[n - 1];
    } else {
        for (int x = 0; x < n; ++x, o += k)
            std::memset(o, py[x], static_cast<size_t>(k));
    }
}

// The sums of the two picture columns under each chroma column cx0..cx1-1 of
// one row (hs indexed by the frame's chroma column). The picture starts on an
// even column, so for K = 1 a chroma column covers pixels 2c and 2c + 1, for
// even K one pixel twice, and for K = 3 the pattern of two pixels a, b under
// three chroma columns is 2a, a + b, 2b.
template <int K>
[[gnu::always_inline]] inline void chroma_row_sums(uint16_t* hs, const uint8_t* p, [[maybe_unused]] const int32_t* col, int cx0, int cx1,
                                                   [[maybe_unused]] int k)
{
    const int n = cx1 - cx0;
    uint16_t* h = hs + cx0;
    if constexpr (K == 1) {
        for (int c = 0; c < n; ++c)
            h[c] = static_cast<uint16_t>(p[2 * c] + p[2 * c + 1]);
    } else if constexpr (K == 2) {
        for (int c = 0; c < n; ++c)
            h[c] = static_cast<uint16_t>(2 * p[c]);
    } else if constexpr (K == 3) {
        for (int c = 0; c + 2 < n; c += 3) {
            const int a = p[2 * c / 3], b = p[2 * c / 3 + 1];
            h[c] = static_cast<uint16_t>(2 * a);
            h[c + 1] = static_cast<uint16_t>(a + b);
            h[c + 2] = static_cast<uint16_t>(2 * b);
        }
    } else {

        for (int cx = cx0; cx < cx1; ++cx)
            hs[cx] = static_cast<uint16_t>(p[col[2 * cx]] + p[col[2 * cx + 1]]);
    }
}

// The whole picture for a factor K (0: any, from the layout), into `out`.
template <int K>
[[gnu::always_inline]] inline void scale_picture(const uint32_t* image, const capture_layout& l, capture_yuv& w,
                                                 const capture_planes& out)
{
    const int k = K > 0 ? K : l.factor, sw = l.source_width, sh = l.source_height, ps = sw + 1;
    const int cw = l.width / 2, cx0 = l.x / 2, cx1 = std::min(cw, (l.x + l.w + 1) / 2);
    const int cy0 = l.y / 2, cy1 = std::min(l.height / 2, (l.y + l.h + 1) / 2);
    const ptrdiff_t ys = out.stride[0];
    for (int r = 0; r < sh; ++r) {
        uint8_t* py = w.py.data() + static_cast<size_t>(r) * ps;
        uint8_t* pu = w.pu.data() + static_cast<size_t>(r) * ps;
        uint8_t* pv = w.pv.data() + static_cast<size_t>(r) * ps;
        convert_row(image + static_cast<size_t>(l.source_row + r) * CONSOLE_WIDTH, py, pu, pv, sw);
        // Luma: the row once, then copied to the other k - 1 rows of its block.
        uint8_t* row = out.plane[0] + (l.y + static_cast<ptrdiff_t>(r) * k) * ys + l.x;
        expand_luma_row<K>(row, py, sw, k);
        for (int j = 1; j < k; ++j)
            std::memcpy(row + j * ys, row, static_cast<size_t>(sw) * k);
        chroma_row_sums<K>(w.hu.data() + static_cast<size_t>(r) * cw, pu, w.column.data(), cx0, cx1, k);
        chroma_row_sums<K>(w.hv.data() + static_cast<size_t>(r) * cw, pv, w.column.data(), cx0, cx1, k);
    }
    // Chroma: the rounded mean of the row pair's sums.
    for (int cy = cy0; cy < cy1; ++cy) {
        const size_t r0 = static_cast<size_t>(w.row[static_cast<size_t>(2 * cy)]) * cw;
        const size_t r1 = static_cast<size_t>(w.row[static_cast<size_t>(2 * cy + 1)]) * cw;
        const uint16_t *u0 = w.hu.data() + r0, *u1 = w.hu.data() + r1;
        const uint16_t *v0 = w.hv.data() + r0, *v1 = w.hv.data() + r1;
        uint8_t* uo = out.plane[1] + static_cast<ptrdiff_t>(cy) * out.stride[1];
        uint8_t* vo = out.plane[2] + static_cast<ptrdiff_t>(cy) * out.stride[2];
        for (int cx = cx0; cx < cx1; ++cx) {
            uo[cx] = static_cast<uint8_t>((u0[cx] + u1[cx] + 2) >> 2);
            vo[cx] = static_cast<uint8_t>((v0[cx] + v1[cx] + 2) >> 2);
        }
    }
}

using scale_fn = void (*)(const uint32_t*, const capture_layout&, capture_yuv&, const capture_planes&);

template <int K>
void scale_plain(const uint32_t* image, const capture_layout& l, capture_yuv& w, const capture_planes& out)
{
    scale_picture<K>(image, l, w, out);
}

template <int K>
[[gnu::target("avx2")]] void scale_avx2(const uint32_t* image, const capture_layout& l, capture_yuv& w,
                                        const capture_planes& out)
{
    scale_picture<K>(image, l, w, out);
}

template <int K>
scale_fn scaler_for()
{
    return __builtin_cpu_supports("avx2") ? scale_avx2<K> : scale_plain<K>;
}

} // namespace

void capture_scale_nearest_into(const uint32_t* image, const capture_layout& l, capture_yuv& work,
                                const capture_planes& out)
{
    // The fixed forms need the picture on even columns and rows of the frame,
    // as every sharp layout places it; anything else takes the general one.
    const bool even = (l.x | l.y | l.w | l.h) % 2 == 0;
    static const scale_fn by_factor[4] = {scaler_for<0>(), scaler_for<1>(), scaler_for<2>(), scaler_for<3>()};
    const int k = l.factor;
    const bool fixed = even && k >= 1 && k <= 3 && (k != 3 || l.source_width % 2 == 0);
    by_factor[fixed ? k : 0](image, l, work, out);
}

void capture_scale_nearest(const uint32_t* image, const capture_layout& l, capture_yuv& out)
{
    const capture_planes planes = {{out.y.data(), out.u.data(), out.v.data()}, {out.width, out.width / 2, out.width / 2}};
    capture_scale_nearest_into(image, l, out, planes);
}

void capture_paint_black(const capture_layout& l, const capture_planes& out)
{
    const int sizes[3][2] = {{l.width, l.height}, {l.width / 2, l.height / 2}, {l.width / 2, l.height / 2}};
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < sizes[p][1]; ++y)
            std::memset(out.plane[p] + static_cast<ptrdiff_t>(y) * out.stride[p], p == 0 ? 16 : 128,
                        static_cast<size_t>(sizes[p][0]));
}
