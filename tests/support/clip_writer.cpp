/*
 * Encodes computed pictures into an AVI file. Each picture is drawn as BGR24, converted when the
 * codec wants another pixel format, sent to the encoder, and its finished packets are drained into
 * the muxer. Setup failures return at once, while later ones clear a flag that skips the remaining
 * work and falls through to one shared cleanup.
 */
#include "support/clip_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <vector>

namespace {

// A negative rc adds FFmpeg's own error text; the default 0 prints only `what`.
bool fail(const char* what, int rc = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    if (rc < 0)
        av_strerror(rc, text, sizeof text);
    std::fprintf(stderr, "write_clip: %s %s\n", what, text);
    return false;
}

// Writes the packets that are ready. Getting none is still success, as an encoder with B-frames
// holds pictures back until it has a later reference.
bool drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt)
{
    for (;;) {
        int rc = avcodec_receive_packet(enc, pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail("receive packet", rc);
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        rc = av_interleaved_write_frame(fmt, pkt);
        if (rc < 0)
            return fail("write packet", rc);
    }
}

} // namespace

bool write_clip(const std::string& path, clip_codec codec, int width, int height, int frames, int fps_num,
                int fps_den, const clip_pixel_fn& pixel, int gop)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0)
        return fail("no avi muxer");
    const AVCodecID id = codec == CLIP_RAW_BGR24 ? AV_CODEC_ID_RAWVIDEO
                         : codec == CLIP_MJPEG   ? AV_CODEC_ID_MJPEG
                                                 : AV_CODEC_ID_MPEG4;
    const AVCodec* c = avcodec_find_encoder(id);
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = c ? avcodec_alloc_context3(c) : nullptr;
    if (enc == nullptr || st == nullptr) {
        avformat_free_context(fmt);
        return fail("no encoder");
    }
    enc->width = width;
    enc->height = height;
    // The time base is the inverse of the frame rate, so one tick is one frame: 30000/1001 fps
    // gives ticks of 1001/30000 s.
    enc->time_base = AVRational{fps_den, fps_num};
    enc->framerate = AVRational{fps_num, fps_den};
    enc->pix_fmt = codec == CLIP_RAW_BGR24 ? AV_PIX_FMT_BGR24 : codec == CLIP_MJPEG ? AV_PIX_FMT_YUVJ444P
                                                                                    : AV_PIX_FMT_YUV420P;
    enc->gop_size = gop;
    enc->max_b_frames = codec == CLIP_MPEG4_B ? 2 : 0;
    if (codec != CLIP_RAW_BGR24) {
        // Near-lossless quantiser so the tests can name frames by their colours.
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // global_quality is in lambda units, hence the factor; equal qmin and qmax pin the
        // quantiser at 2.
        enc->global_quality = FF_QP2LAMBDA * 2;
        enc->qmin = enc->qmax = 2;
    }
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(enc, c, nullptr);
    if (rc < 0) {
        avcodec_free_context(&enc);
        avformat_free_context(fmt);
        return fail("open encoder", rc);
    }
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    st->avg_frame_rate = enc->framerate;
    // From here on failures only clear `ok`, so the cleanup at the end is reached on each path.
    bool ok = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;

    AVFrame* bgr = av_frame_alloc();
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bgr->format = AV_PIX_FMT_BGR24;
    bgr->width = width;
    bgr->height = height;
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(bgr, 0) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, enc->pix_fmt,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to a frame sent earlier; this gives the frame a
        // buffer of its own before it is overwritten.
        ok = av_frame_make_writable(bgr) >= 0 && av_frame_make_writable(frame) >= 0;
        for (int y = 0; ok && y < height; ++y) {
            // Rows are linesize bytes apart, which can exceed width * 3 because of alignment
            // padding.
            uint8_t* row = bgr->data[0] + static_cast<ptrdiff_t>(y) * bgr->linesize[0];
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixel(i, x, y);
                // Blue comes first in memory: 0x00112233 is stored as 33 22 11.
                row[x * 3 + 0] = static_cast<uint8_t>(p);
                row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
            }
        }
        AVFrame* in = bgr;
        // Raw clips skip the conversion, so their pixels reach the file unchanged.
        if (enc->pix_fmt != AV_PIX_FMT_BGR24) {
            sws_scale(sws, bgr->data, bgr->linesize, 0, height, frame->data, frame->linesize);
            in = frame;
        }
        in->pts = i;
        ok = ok && avcodec_send_frame(enc, in) >= 0 && drain(enc, fmt, st, pkt);
    }
    // The null frame flushes delayed pictures; without it a clip with B-frames could lose its last
    // ones.
    ok = ok && avcodec_send_frame(enc, nullptr) >= 0 && drain(enc, fmt, st, pkt);
    ok = ok && av_write_trailer(fmt) >= 0;
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    av_frame_free(&bgr);
    avcodec_free_context(&enc);
    // pb is still null if the file never opened.
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok ? true : fail("writing failed");
}
