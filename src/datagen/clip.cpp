// Clip painter and AVI writer.
#include "datagen/clip.h"
#include "datagen/canvas.h"
#include "datagen/prng.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Computes each frame from its index alone, back to front: sky, stars, sun, then ground. All
// motion runs through whole cycles per loop, so the frame after the last would equal the first.
// The writer converts each painted frame to planar YUV, sends it to the encoder and passes the
// resulting packets to the muxer. Failures after setup leave through one shared cleanup.
constexpr double PI = 3.14159265358979323846;

// Horizon row and the grid's depth scroll: one grid cell per loop, so the
// last frame runs into the first.
constexpr double HORIZON = 78.0;
constexpr double CELL_DEPTH = 1.0;

} // namespace

painted clip_paint_frame(int i)
{
    double loop = (double)i / CLIP_FRAMES; // 0..1
    const gradient_stop sky[4] = {{0.0f, {0.03f, 0.0f, 0.10f}}, {0.45f, {0.25f, 0.03f, 0.35f}},
                                  {0.85f, {0.95f, 0.3f, 0.45f}}, {1.0f, {1.0f, 0.7f, 0.4f}}};
    canvas c = canvas_make(CLIP_W, CLIP_H, {0, 0, 0});
    for (int y = 0; y < (int)HORIZON; ++y) {
        rgb col = gradient_at(sky, 4, (float)y / (float)(HORIZON - 1));
        for (int x = 0; x < CLIP_W; ++x)
            c.px[(size_t)y * CLIP_W + x] = col;
    }
    // Stars, drifting once round per loop.
    datagen_prng p{0xC11Fu};
    // The generator restarts from the same seed in every frame and is drawn three times per star
    // in a fixed order, so a star keeps its place and phase and only loop moves it. Changing the
    // number of draws would shift all later stars.
    for (int s = 0; s < 60; ++s) {
        double sx = prng_unit(p) * CLIP_W, sy = prng_unit(p) * (HORIZON - 20);
        // Stars twinkle one, two or three whole times per loop, which keeps the brightness
        // continuous at the wrap.
        double tw = 0.5 + 0.5 * std::sin(2 * PI * (loop * (1 + s % 3) + prng_unit(p)));
        // A star at 200 halfway through the loop lands on 328 % 256 = 72.
        int x = ((int)(sx + loop * CLIP_W)) % CLIP_W, y = (int)sy;
        rgb& px = c.px[(size_t)y * CLIP_W + x];
        px = rgb_mix(px, {1, 1, 1}, (float)(0.3 + 0.6 * tw * (1.0 - sy / HORIZON)));
    }
    // Sun with bands that slide down once per loop.
    mask sun = mask_make(CLIP_W, CLIP_H);
    mask_disc(sun, 128, HORIZON - 4, 30, 31.5f);
    for (int y = 0; y < CLIP_H; ++y) {
        double rel = (y - (HORIZON - 34)) / 30.0; // 0 at the sun's top
        // fmod keeps the sign of its argument; adding 6 holds it positive over the whole sun, and
        // a whole number leaves the phase unchanged.
        double band = std::fmod(rel * 6.0 - loop + 6.0, 1.0);
        // Bands start about a third of the way down and thicken: at rel 0.5 they take 0.27 of each
        // cycle, at rel 1 they take 0.42.
        bool cut = rel > 0.35 && band < 0.12 + rel * 0.3;
        // The disc reaches below the horizon, so those rows are cleared along with the bands.
        if (cut || y >= (int)HORIZON)
            for (int x = 0; x < CLIP_W; ++x)
                sun.v[(size_t)y * CLIP_W + x] = 0;
    }
    // Copied after the cuts so the halo follows the banded shape, and added before the fill so the
    // sun covers it.
    mask glow = sun;
    mask_blur(glow, 6, 3);
    canvas_add_mask(c, glow, {0.9f, 0.2f, 0.5f});
    const gradient_stop sun_fill[2] = {{0.0f, {1.0f, 0.95f, 0.45f}}, {1.0f, {1.0f, 0.25f, 0.5f}}};
    canvas_over_mask_gradient(c, sun, sun_fill, 2, (int)HORIZON - 34, (int)HORIZON);
    // Ground: dark gradient with a perspective grid; depth z of row y is 1 / (y - horizon).
    mask grid = mask_make(CLIP_W, CLIP_H);
    for (int y = (int)HORIZON; y < CLIP_H; ++y) {
        // The half pixel keeps dy above zero on the horizon row, where z is 60 / 0.5 = 120; the
        // bottom row has z of about 0.92.
        double dy = y - HORIZON + 0.5;
        double z = 60.0 / dy;                  // depth of this row
        double zs = z + loop * CELL_DEPTH;     // scrolled depth
        // Distance to the nearest whole depth, from 0 to 0.5: a scrolled depth of 3.9 gives 0.1.
        double fz = std::fabs(zs - std::floor(zs + 0.5));
        double row_w = 0.04 * z;               // line thickness in depth units grows with distance
        double hline = std::clamp(1.0 - fz / std::max(row_w, 1e-3), 0.0, 1.0);
        for (int x = 0; x < CLIP_W; ++x) {
            double wx = (x + 0.5 - 128.0) * z / 60.0; // world x of this pixel
            // Doubling wx places two upright lines per world unit, and the distance to the nearest
            // is measured as for depth.
            double fx = std::fabs(wx * 2.0 - std::floor(wx * 2.0 + 0.5));
            double vline = std::clamp(1.0 - fx / std::max(0.02 * z + 0.01, 1e-3), 0.0, 1.0);
            // Fades the grid in over the first 40 rows, where distant lines crowd together.
            double fade = std::min(1.0, dy / 40.0);
            grid.v[(size_t)y * CLIP_W + x] = (float)(std::max(hline, vline) * fade);
            rgb base = {0.05f, 0.0f, 0.10f};
            // Replaces the pixel outright, which also removes any sun glow that spilled below the
            // horizon.
            c.px[(size_t)y * CLIP_W + x] = rgb_mix({0.35f, 0.05f, 0.3f}, base, (float)std::min(1.0, dy / 20.0));
        }
    }
    mask gg = grid;
    mask_blur(gg, 2, 2);
    canvas_add_mask(c, gg, {0.6f, 0.1f, 0.8f});
    canvas_add_mask(c, grid, {1.0f, 0.35f, 0.9f});
    painted out;
    out.width = CLIP_W;
    out.height = CLIP_H;
    out.pixels = canvas_pixels(c, 0);
    return out;
}

namespace {

bool fail(const std::string& path, const char* what, int err = 0)
{
    // With err 0 the buffer stays empty and only the text is printed. The constant false lets
    // callers report and return in one statement.
    char buf[128] = "";
    if (err)
        av_strerror(err, buf, sizeof buf);
    std::fprintf(stderr, "%s: %s%s%s\n", path.c_str(), what, err ? ": " : "", buf);
    return false;
}

// Full-range BT.601 (JPEG) conversion of one frame, mirrored left to right,
// chroma averaged over 2 x 2 pixels.
void to_yuvj420(const painted& p, AVFrame* f)
{
    auto rgb_of = [&](int x, int y, int& r, int& g, int& b) {
        // Column 0 reads the picture's last column, which does the mirroring for luma and chroma
        // alike.
        uint32_t v = p.pixels[(size_t)y * p.width + (p.width - 1 - x)];
        r = (int)((v >> 16) & 255);
        g = (int)((v >> 8) & 255);
        b = (int)(v & 255);
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int r, g, b;
            rgb_of(x, y, r, g, b);
            // The weights sum to 256, so white stays 255; adding 128 rounds the shift.
            int yy = (77 * r + 150 * g + 29 * b + 128) >> 8;
            // Rows advance by linesize, which may be larger than the picture width.
            f->data[0][y * f->linesize[0] + x] = (uint8_t)std::clamp(yy, 0, 255);
        }
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width / 2; ++x) {
            int sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                int r, g, b;
                rgb_of(x * 2 + (k & 1), y * 2 + (k >> 1), r, g, b);
                sr += r;
                sg += g;
                sb += b;
            }
            // Weights sum to zero, so any grey gives 128. The sums cover four pixels, hence the
            // division by 4. Pure blue comes to 256, which is why the clamp is needed.
            int cb = ((-43 * sr - 85 * sg + 128 * sb) / 4 + 128 * 256 + 128) >> 8;
            int cr = ((128 * sr - 107 * sg - 21 * sb) / 4 + 128 * 256 + 128) >> 8;
            f->data[1][y * f->linesize[1] + x] = (uint8_t)std::clamp(cb, 0, 255);
            f->data[2][y * f->linesize[2] + x] = (uint8_t)std::clamp(cr, 0, 255);
        }
}

} // namespace

bool clip_write_avi(const std::string& path)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return fail(path, "the FFmpeg libraries lack the MJPEG encoder");
    AVFormatContext* fmt = nullptr;
    int r = avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str());
    if (r < 0 || !fmt)
        return fail(path, "no AVI muxer", r);
    fmt->flags |= AVFMT_FLAG_BITEXACT;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = CLIP_W;
    ctx->height = CLIP_H;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->time_base = AVRational{1, CLIP_FPS};
    ctx->framerate = AVRational{CLIP_FPS, 1};
    ctx->thread_count = 1;
    // These settings must be in place before the encoder is opened. The QSCALE flag makes it use
    // global_quality, a fixed quantiser of 3 in lambda units, and qmin and qmax pin the same
    // value.
    ctx->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 3;
    ctx->qmin = ctx->qmax = 3;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The send lambda captures this pointer by reference, so it may run only once the stream
    // exists.
    AVStream* st = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = false, io_open = false;
    auto send = [&](AVFrame* f) {
        int e = avcodec_send_frame(ctx, f);
        if (e < 0)
            return fail(path, "encoding failed", e);
        // A frame can yield no packet or several. EAGAIN means the encoder wants more input and
        // EOF that it is fully drained; both end the loop successfully.
        for (;;) {
            e = avcodec_receive_packet(ctx, pkt);
            if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
                return true;
            if (e < 0)
                return fail(path, "encoding failed", e);
            // Writing the header may change the stream's time base, so packet times are converted
            // from the encoder's.
            av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
            pkt->stream_index = st->index;
            e = av_interleaved_write_frame(fmt, pkt);
            if (e < 0)
                return fail(path, "writing failed", e);
        }
    };
    // A single-pass loop: break jumps to the cleanup with ok still false.
    do {
        if ((r = avcodec_open2(ctx, codec, nullptr)) < 0) {
            fail(path, "cannot open the encoder", r);
            break;
        }
        st = avformat_new_stream(fmt, nullptr);
        if (!st) {
            fail(path, "cannot add a stream");
            break;
        }
        st->time_base = ctx->time_base;
        // Copied after opening, when the encoder has settled its parameters.
        avcodec_parameters_from_context(st->codecpar, ctx);
        if ((r = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
            fail(path, "cannot open for writing", r);
            break;
        }
        io_open = true;
        if ((r = avformat_write_header(fmt, nullptr)) < 0) {
            fail(path, "cannot write the header", r);
            break;
        }
        frame->format = ctx->pix_fmt;
        frame->width = CLIP_W;
        frame->height = CLIP_H;
        if (av_frame_get_buffer(frame, 0) < 0) {
            fail(path, "out of memory");
            break;
        }
        bool frames_ok = true;
        for (int i = 0; i < CLIP_FRAMES && frames_ok; ++i) {
            // The encoder may still hold a reference to the previous picture; this gives the frame
            // its own buffer before it is overwritten.
            if (av_frame_make_writable(frame) < 0) {
                frames_ok = fail(path, "out of memory");
                break;
            }
            to_yuvj420(clip_paint_frame(i), frame);
            frame->pts = i;
            frames_ok = send(frame);
        }
        // A null frame flushes delayed packets, which have to be written before the trailer.
        if (!frames_ok || !send(nullptr))
            break;
        if ((r = av_write_trailer(fmt)) < 0) {
            fail(path, "cannot finish the file", r);
            break;
        }
        ok = true;
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    // The output is closed before the format context that holds its handle is freed.
    if (io_open)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}
