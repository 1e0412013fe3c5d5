/*
 * Turns a console image into the YUV planes of a video frame. A size text becomes a width and
 * height, these become a layout that places the picture, and the layout sizes the planes, paints
 * them black and builds the lookup tables that the per-image conversion uses. Initialising and
 * converting must be given the same layout, since offsets, strides and tables all come from it.
 * The conversion writes only inside the picture's rectangle, so the black margins stay from the
 * initialisation for as long as the planes are reused.
 */
#include "frame/capture_scale.h"

#include <algorithm>
#include <cerrno>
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

void capture_yuv_init(capture_yuv& out, const capture_layout& l)
{
    out.width = l.width;
    out.height = l.height;
    // In limited range black is Y = 16 with U = V = 128, not zeros.
    out.y.assign(static_cast<size_t>(l.width) * l.height, 16);
    out.u.assign(static_cast<size_t>(l.width / 2) * (l.height / 2), 128);
    out.v.assign(out.u.size(), 128);
    // A smooth layout has factor 0, which would divide by zero below.
    const int factor = std::max(1, l.factor);
    // Margin entries keep source_width, the index of the black column, and rows do the same with
    // source_height. With x = 192 and factor 3, frame columns 192 to 194 map to picture column 0
    // and 195 starts column 1.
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
    // 256 is the sum of two black chroma values of 128. The extra last row is never rewritten, so
    // it goes on standing for a black row.
    out.hu.assign(static_cast<size_t>(l.source_height + 1) * (l.width / 2), 256);
    out.hv.assign(out.hu.size(), 256);
}

namespace {

// The luma rows of the picture, each pixel repeated K times (K = 0: the
// layout's factor at run time) and each row K times.
template <int K>
void expand_luma(capture_yuv& out, const capture_layout& l)
{
    // A nonzero K must equal l.factor, as the switch in capture_scale_nearest ensures; it gives
    // the inner loop a length known at compile time.
    const int k = K > 0 ? K : l.factor, sw = l.source_width, ps = sw + 1, W = out.width;
    for (int r = 0; r < l.source_height; ++r) {
        const uint8_t* py = out.py.data() + static_cast<size_t>(r) * ps;
        uint8_t* row = out.y.data() + static_cast<size_t>(l.y + r * k) * W + l.x;
        uint8_t* o = row;
        for (int x = 0; x < sw; ++x, o += k)
            for (int j = 0; j < k; ++j)
                o[j] = py[x];
        for (int j = 1; j < k; ++j)
            std::memcpy(row + static_cast<size_t>(j) * W, row, static_cast<size_t>(sw) * k);
    }
}

} // namespace

void capture_scale_nearest(const uint32_t* image, const capture_layout& l, capture_yuv& out)
{
    const int sw = l.source_width, sh = l.source_height, ps = sw + 1, k = l.factor;
    // The picture to YUV 4:4:4.
    for (int r = 0; r < sh; ++r) {
        const uint32_t* in = image + static_cast<size_t>(l.source_row + r) * CONSOLE_WIDTH;
        uint8_t* py = out.py.data() + static_cast<size_t>(r) * ps;
        uint8_t* pu = out.pu.data() + static_cast<size_t>(r) * ps;
        uint8_t* pv = out.pv.data() + static_cast<size_t>(r) * ps;
        for (int x = 0; x < sw; ++x) {
            const int32_t R = static_cast<int32_t>((in[x] >> 16) & 0xFF), G = static_cast<int32_t>((in[x] >> 8) & 0xFF),
                          B = static_cast<int32_t>(in[x] & 0xFF);
            py[x] = static_cast<uint8_t>(16 + ((YR * R + YG * G + YB * B + HALF) >> 16));
            // Adding 128 << 16 before the shift centres the chroma and keeps the sum positive:
            // pure blue gives U = 240, pure yellow 16.
            pu[x] = static_cast<uint8_t>(((128 << 16) + UR * R + UG * G + UB * B + HALF) >> 16);
            pv[x] = static_cast<uint8_t>(((128 << 16) + VR * R + VG * G + VB * B + HALF) >> 16);
        }
    }
    // Luma: each picture row once as its k frame rows, each pixel k wide.
    const int W = out.width;
    switch (k) {
    case 1: expand_luma<1>(out, l); break;
    case 2: expand_luma<2>(out, l); break;
    case 3: expand_luma<3>(out, l); break;
    default: expand_luma<0>(out, l); break;
    }
    // Chroma: the rounded mean of the four positions each sample covers, as
    // the sums of column pairs per picture row, then of row pairs.
    const int cw = W / 2, cx0 = l.x / 2, cx1 = std::min(cw, (l.x + l.w + 1) / 2);
    const int cy0 = l.y / 2, cy1 = std::min(out.height / 2, (l.y + l.h + 1) / 2);
    const int32_t* col = out.column.data();
    for (int r = 0; r < sh; ++r) {
        const uint8_t* pu = out.pu.data() + static_cast<size_t>(r) * ps;
        const uint8_t* pv = out.pv.data() + static_cast<size_t>(r) * ps;
        uint16_t* hu = out.hu.data() + static_cast<size_t>(r) * cw;
        uint16_t* hv = out.hv.data() + static_cast<size_t>(r) * cw;
        for (int cx = cx0; cx < cx1; ++cx) {
            // At an odd factor a sample can straddle two blocks: with x = 192 and factor 3, cx =
            // 97 covers frame columns 194 and 195, picture columns 0 and 1.
            const int32_t a = col[2 * cx], b = col[2 * cx + 1];
            // Two bytes add up to 510 at most, hence the 16-bit sums; rounding waits for the final
            // mean so it happens once.
            hu[cx] = static_cast<uint16_t>(pu[a] + pu[b]);
            hv[cx] = static_cast<uint16_t>(pv[a] + pv[b]);
        }
    }
    for (int cy = cy0; cy < cy1; ++cy) {
        // Frame rows that show the same picture row share its sums, so the column pairs are added
        // once per picture row, not once per frame row.
        const size_t r0 = static_cast<size_t>(out.row[static_cast<size_t>(2 * cy)]) * cw;
        const size_t r1 = static_cast<size_t>(out.row[static_cast<size_t>(2 * cy + 1)]) * cw;
        const uint16_t *u0 = out.hu.data() + r0, *u1 = out.hu.data() + r1;
        const uint16_t *v0 = out.hv.data() + r0, *v1 = out.hv.data() + r1;
        uint8_t* uo = out.u.data() + static_cast<size_t>(cy) * cw;
        uint8_t* vo = out.v.data() + static_cast<size_t>(cy) * cw;
        for (int cx = cx0; cx < cx1; ++cx) {
            // The + 2 rounds the division by 4: sums of 200 and 202 give 404 >> 2 = 101.
            uo[cx] = static_cast<uint8_t>((u0[cx] + u1[cx] + 2) >> 2);
            vo[cx] = static_cast<uint8_t>((v0[cx] + v1[cx] + 2) >> 2);
        }
    }
}
