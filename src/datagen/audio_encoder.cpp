// libavcodec audio encoding loop: fixed-size planar float frames, sample
// counts as timestamps, packets rescaled to the stream's time base.
#include "datagen/audio_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Owns every FFmpeg object of one encoding. All pointers start null, so a return at any stage
// frees just what has been made so far.
struct encode_state {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    AVStream* st = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    bool io_open = false;

    ~encode_state()
    {
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
        // The file handle hangs off fmt, so it has to be closed before the format context is
        // freed.
        if (fmt && io_open)
            avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
};

// The result is false in every case, so callers can report and leave in one statement. With err 0
// the library's error text is left out.
bool fail(const std::string& path, const char* what, int err = 0)
{
    char buf[128] = "";
    if (err)
        av_strerror(err, buf, sizeof buf);
    std::fprintf(stderr, "%s: %s%s%s\n", path.c_str(), what, err ? ": " : "", buf);
    return false;
}

// Writes out the packets the encoder has ready. EAGAIN means it wants another frame and EOF that
// it is fully flushed; both end the loop as success.
bool drain(encode_state& e, const std::string& path)
{
    for (;;) {
        int r = avcodec_receive_packet(e.ctx, e.pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail(path, "encoding failed", r);
        // The muxer may replace the stream's time base when the header is written, so the
        // encoder's timestamps can't be passed on as they are.
        av_packet_rescale_ts(e.pkt, e.ctx->time_base, e.st->time_base);
        e.pkt->stream_index = e.st->index;
        // This call takes over the packet's data and leaves pkt blank, ready for the next receive.
        r = av_interleaved_write_frame(e.fmt, e.pkt);
        if (r < 0)
            return fail(path, "writing failed", r);
    }
}

} // namespace

bool audio_encode(const std::string& path, const stereo_signal& s, int bit_rate)
{
    const char* codec_name = nullptr;
    size_t dot = path.rfind('.');
    // The match is case-sensitive: "a.ogg" selects libvorbis, while "a.OGG" or a path without a
    // dot is refused before a file is opened.
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "mp3")
        codec_name = "libmp3lame";
    else if (ext == "ogg")
        codec_name = "libvorbis";
    else
        return fail(path, "no audio encoder for this extension");
    const AVCodec* codec = avcodec_find_encoder_by_name(codec_name);
    if (!codec)
        return fail(path, "the FFmpeg libraries lack the encoder");

    encode_state e;
    int r = avformat_alloc_output_context2(&e.fmt, nullptr, nullptr, path.c_str());
    if (r < 0 || !e.fmt)
        return fail(path, "no output format", r);
    e.fmt->flags |= AVFMT_FLAG_BITEXACT;
    e.ctx = avcodec_alloc_context3(codec);
    e.ctx->sample_rate = AUDIO_RATE;
    av_channel_layout_default(&e.ctx->ch_layout, 2);
    e.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.ctx->bit_rate = bit_rate;
    e.ctx->time_base = AVRational{1, AUDIO_RATE};
    // One thread and the bit-exact flags on both contexts keep the output repeatable for the same
    // libraries.
    e.ctx->thread_count = 1;
    e.ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers with this flag keep the codec's setup data in the file header, and the encoder
    // must know that before it is opened.
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER)
        e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(e.ctx, codec, nullptr);
    if (r < 0)
        return fail(path, "cannot open the encoder", r);
    e.st = avformat_new_stream(e.fmt, nullptr);
    if (!e.st)
        return fail(path, "cannot add a stream");
    e.st->time_base = AVRational{1, AUDIO_RATE};
    // Copied after avcodec_open2, because opening fills in the setup data that the header needs.
    avcodec_parameters_from_context(e.st->codecpar, e.ctx);
    r = avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail(path, "cannot open for writing", r);
    e.io_open = true;
    r = avformat_write_header(e.fmt, nullptr);
    if (r < 0)
        return fail(path, "cannot write the header", r);

    // A frame_size of 0 means the encoder takes any length, so 1024 is used.
    int frame_size = e.ctx->frame_size > 0 ? e.ctx->frame_size : 1024;
    e.frame = av_frame_alloc();
    e.pkt = av_packet_alloc();
    e.frame->nb_samples = frame_size;
    e.frame->format = e.ctx->sample_fmt;
    av_channel_layout_copy(&e.frame->ch_layout, &e.ctx->ch_layout);
    e.frame->sample_rate = AUDIO_RATE;
    if (av_frame_get_buffer(e.frame, 0) < 0)
        return fail(path, "out of memory");

    size_t total = s.left.size();
    for (size_t at = 0; at < total; at += (size_t)frame_size) {
        // The encoder may still hold a reference to the last frame; this gives the loop its own
        // buffer before it overwrites the samples.
        if (av_frame_make_writable(e.frame) < 0)
            return fail(path, "out of memory");
        size_t n = std::min((size_t)frame_size, total - at);
        // With frame size 1152 and 3000 samples the last block has 696: it is sent as 696 if the
        // encoder allows a short last frame, otherwise as 1152 with 456 zeros at the end.
        bool small_last = codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        e.frame->nb_samples = small_last ? (int)n : frame_size;
        std::memset(e.frame->data[0], 0, (size_t)frame_size * sizeof(float));
        std::memset(e.frame->data[1], 0, (size_t)frame_size * sizeof(float));
        std::memcpy(e.frame->data[0], s.left.data() + at, n * sizeof(float));
        // The block length comes from the left channel, so right must hold at least as many
        // samples.
        std::memcpy(e.frame->data[1], s.right.data() + at, n * sizeof(float));
        e.frame->pts = (int64_t)at;
        r = avcodec_send_frame(e.ctx, e.frame);
        if (r < 0)
            return fail(path, "encoding failed", r);
        if (!drain(e, path))
            return false;
        // Encoders that take any frame size accept only a short frame at the end.
        if (n < (size_t)frame_size)
            break;
    }
    // A null frame starts the flush; the drain after it collects the packets the encoder was still
    // holding back.
    avcodec_send_frame(e.ctx, nullptr);
    if (!drain(e, path))
        return false;
    // The trailer needs the file still open, so it is written before e goes out of scope and
    // closes it.
    r = av_write_trailer(e.fmt);
    if (r < 0)
        return fail(path, "cannot finish the file", r);
    return true;
}
