/*
 * Decodes a media file with the FFmpeg libraries and gathers what a test can check in one
 * media_probe. probe_media sets up decoders for up to eight streams and feeds them packets in file
 * order; after each packet drain pulls out the finished frames and take adds them to the totals.
 * Counts are added to what is there, so the caller passes a fresh media_probe. A separate walk
 * over the file's boxes finds out whether the index is in front.
 */
#include "support/media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Frees the codec context on every way out of probe_media; slots without a decoder stay null,
// which avcodec_free_context accepts.
struct decoder {
    AVCodecContext* c = nullptr;
    ~decoder() { avcodec_free_context(&c); }
};

void take_picture(media_probe& p, const AVFrame* f)
{
    p.first_frame.assign(static_cast<size_t>(f->width) * f->height, 0);
    SwsContext* s = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                   AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s)
        return;
    const int spc = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    // The frame states its own range and the output is full range, so limited-range video (luma
    // 16-235) is stretched to 0-255.
    sws_setColorspaceDetails(s, sws_getCoefficients(spc), f->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(p.first_frame.data())};
    const int stride[1] = {f->width * 4};
    sws_scale(s, f->data, f->linesize, 0, f->height, dst, stride);
    sws_freeContext(s);
    // The bytes B, G, R, 0 read as a little-endian uint32_t give 0x00RRGGBB; the mask clears the
    // padding byte so that pixels compare equal to plain colours.
    for (uint32_t& px : p.first_frame)
        px &= 0xFFFFFF;
}

void take(media_probe& p, const AVCodecContext* c, const AVFrame* f)
{
    if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (p.video_frames == 0)
            take_picture(p, f);
        p.video_frames += 1;
        return;
    }
    p.audio_frames += f->nb_samples;
    const int channels = f->ch_layout.nb_channels;
    for (int i = 0; i < f->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            float v = 0;
            // Packed formats interleave the channels in data[0], planar ones have a plane per
            // channel. In stereo S16, sample 5 of the right channel is at index 5 * 2 + 1 = 11. A
            // format not listed here counts as silence.
            if (f->format == AV_SAMPLE_FMT_S16)
                v = reinterpret_cast<const int16_t*>(f->data[0])[i * channels + ch] / 32768.0f;
            else if (f->format == AV_SAMPLE_FMT_FLTP)
                v = reinterpret_cast<const float*>(f->data[ch])[i];
            else if (f->format == AV_SAMPLE_FMT_FLT)
                v = reinterpret_cast<const float*>(f->data[0])[i * channels + ch];
            p.peak = std::max(p.peak, static_cast<int>(std::lround(std::fabs(v) * 32768.0f)));
            if (ch == 0)
                p.left.push_back(v);
        }
    }
}

bool drain(media_probe& p, AVCodecContext* c, AVFrame* f)
{
    for (;;) {
        const int r = avcodec_receive_frame(c, f);
        // EAGAIN means the decoder needs another packet, EOF that it has been flushed and is
        // empty; both are the normal end of a drain.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            p.error = "decoding failed";
            return false;
        }
        take(p, c, f);
    }
}

// The top-level boxes of an MP4 / QuickTime file: true when "moov" comes before "mdat".
bool index_in_front(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool moov_first = false;
    for (;;) {
        unsigned char h[8];
        if (std::fread(h, 1, 8, f) != 8)
            break;
        // The size is stored high byte first and includes the header: 00 00 00 20 is a box of 32
        // bytes, of which 24 are left to skip. A size of 1 means that a 64-bit size follows the
        // type.
        uint64_t size = (uint64_t{h[0]} << 24) | (uint64_t{h[1]} << 16) | (uint64_t{h[2]} << 8) | h[3];
        const std::string type(reinterpret_cast<const char*>(h + 4), 4);
        uint64_t header = 8;
        if (size == 1) {
            unsigned char big[8];
            if (std::fread(big, 1, 8, f) != 8)
                break;
            size = 0;
            for (unsigned char b : big)
                size = size << 8 | b;
            header = 16;
        }
        if (type == "moov") {
            moov_first = true;
            break;
        }
        // A size of 0, a box that runs to the end of the file, also stops the walk here.
        if (type == "mdat" || size < header)
            break;
        if (std::fseek(f, static_cast<long>(size - header), SEEK_CUR) != 0)
            break;
    }
    std::fclose(f);
    return moov_first;
}

} // namespace

bool probe_media(const std::string& path, media_probe& p)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) {
        p.error = "cannot open " + path;
        return false;
    }
    bool ok = avformat_find_stream_info(in, nullptr) >= 0;
    decoder decoders[8];
    for (unsigned i = 0; ok && i < in->nb_streams && i < 8; ++i) {
        const AVStream* st = in->streams[i];
        const AVCodecParameters* par = st->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        // An unknown duration is negative and becomes 0; otherwise 90000 ticks of 1/90000 s make 1
        // second.
        const double seconds = st->duration > 0 ? static_cast<double>(st->duration) * av_q2d(st->time_base) : 0;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            p.video_streams += 1;
            p.width = par->width;
            p.height = par->height;
            p.video_codec = codec ? codec->name : "";
            p.video_seconds = seconds;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            p.audio_streams += 1;
            p.sample_rate = par->sample_rate;
            p.channels = par->ch_layout.nb_channels;
            p.audio_codec = codec ? codec->name : "";
            p.audio_seconds = seconds;
        }
        if (!codec)
            continue;
        decoders[i].c = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i].c, par);
        ok = avcodec_open2(decoders[i].c, codec, nullptr) >= 0;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (ok && av_read_frame(in, pkt) >= 0) {
        const int s = pkt->stream_index;
        if (s < 8 && decoders[s].c) {
            ok = avcodec_send_packet(decoders[s].c, pkt) >= 0 && drain(p, decoders[s].c, frame);
        }
        av_packet_unref(pkt);
    }
    // A null packet starts the flush. Decoders may hold frames back, and without this step the
    // last ones would be missing from the counts.
    for (auto& d : decoders)
        if (ok && d.c)
            ok = avcodec_send_packet(d.c, nullptr) >= 0 && drain(p, d.c, frame);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avformat_close_input(&in);
    p.faststart = index_in_front(path);
    // drain has already set its own message if decoding a frame failed.
    if (!ok && p.error.empty())
        p.error = "cannot read " + path;
    return ok;
}
