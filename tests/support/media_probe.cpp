#include "support/media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <cstring>

namespace {

struct decoder {
    AVCodecContext* c = nullptr;
    ~decoder() { avcodec_free_context(&c); }
};

void take(media_probe& p, const AVCodecContext* c, const AVFrame* f)
{
    if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
        p.video_frames += 1;
        return;
    }
    p.audio_frames += f->nb_samples;
    if (f->format == AV_SAMPLE_FMT_S16) {
        const int16_t* s = reinterpret_cast<const int16_t*>(f->data[0]);
        for (int i = 0; i < f->nb_samples * f->ch_layout.nb_channels; ++i)
            p.peak = std::max(p.peak, std::abs(static_cast<int>(s[i])));
    }
}

bool drain(media_probe& p, AVCodecContext* c, AVFrame* f)
{
    for (;;) {
        const int r = avcodec_receive_frame(c, f);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            p.error = "decoding failed";
            return false;
        }
        take(p, c, f);
    }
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
        const AVCodecParameters* par = in->streams[i]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            p.video_streams += 1;
            p.width = par->width;
            p.height = par->height;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            p.audio_streams += 1;
            p.sample_rate = par->sample_rate;
            p.channels = par->ch_layout.nb_channels;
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
    for (auto& d : decoders)
        if (ok && d.c)
            ok = avcodec_send_packet(d.c, nullptr) >= 0 && drain(p, d.c, frame);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avformat_close_input(&in);
    if (!ok && p.error.empty())
        p.error = "cannot read " + path;
    return ok;
}
