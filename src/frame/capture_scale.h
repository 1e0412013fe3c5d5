// The capture's picture at the file's frame size: the console image (native
// size) or its 512 x 288 picture (rows 48 to 335) scaled by the largest whole
// factor that fits, each pixel a sharp block, centred on black; converted to
// YUV 4:2:0, BT.709 limited range, as the video file stores it.
//
// Nearest-neighbour in YUV: the luma of a pixel is repeated over its block;
// each chroma sample is the rounded mean of the four luma positions it covers
// (black outside the picture), so edges stay where the blocks end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the picture lands in the file's frame.
struct capture_layout {
    int width = 512, height = 384;        // the file's frame size
    int source_width = 512, source_height = 384;
    int source_row = 0;                   // first row of the console image that is shown
    int factor = 1;                       // whole scale factor (nearest)
    int x = 0, y = 0, w = 512, h = 384;   // the scaled picture's rectangle in the frame
    bool smooth = false;                  // filled by the writer's smooth filter instead
};

// "native", "720p", "1080p", "2160p" or "WxH" (even, up to 8192); false with the reason.
// Native gives 0 x 0.
bool capture_parse_size(const char* text, int& width, int& height, std::string& reason);
// The layout for a frame of width x height (0 x 0: native 512 x 384); false
// with the reason when the picture does not fit. `smooth` fits the picture to
// the frame's height (or width, when narrower) with even sizes.
bool capture_layout_for(int width, int height, bool smooth, capture_layout& layout, std::string& reason);

// Y, U and V planes of the frame; the black outside the picture is written once.
struct capture_yuv {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
    // Per column and row of the frame: the picture's column or row shown there,
    // or the black column / row behind the picture's last.
    std::vector<int32_t> column, row;
    // The picture in YUV 4:4:4, one black column and row more (stride source_width + 1).
    std::vector<uint8_t> py, pu, pv;
    // Per picture row (and the black one), the sums of the two picture columns
    // under each chroma column: the horizontal half of the chroma mean.
    std::vector<uint16_t> hu, hv;
};

// Planes of a frame to scale into: Y at the frame size, U and V at half of it.
struct capture_planes {
    uint8_t* plane[3];
    int stride[3];
};

void capture_yuv_init(capture_yuv& out, const capture_layout& layout);
// The intermediate rows and tables only, for capture_scale_nearest_into (no planes).
void capture_yuv_init_work(capture_yuv& work, const capture_layout& layout);
// Converts the console image (512 x 384, 0x00RRGGBB) into out's own planes.
void capture_scale_nearest(const uint32_t* console_image, const capture_layout& layout, capture_yuv& out);
// The same into other planes, with `work` (initialised for the layout) for its
// intermediate rows. Only the picture's rectangle is written: what lies around
// it must be black already (capture_paint_black).
void capture_scale_nearest_into(const uint32_t* console_image, const capture_layout& layout, capture_yuv& work,
                                const capture_planes& out);
// Black (Y 16, U and V 128) over the whole frame.
void capture_paint_black(const capture_layout& layout, const capture_planes& out);
