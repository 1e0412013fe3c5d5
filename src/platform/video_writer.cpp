#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

struct video_writer {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    int64_t video_pts = 0, audio_pts = 0;
    bool file_open = false, header_written = false;
    const char* codec_name = "";
};

namespace {

bool fail(const video_writer* w, const std::string& reason, std::string& error)
{
    error = w->path + ": " + reason;
    return false;
}

bool fail_av(const video_writer* w, const char* what, int code, std::string& error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return fail(w, std::string(what) + ": " + text, error);
}

void free_writer(video_writer* w)
{
    if (w->file_open)
        avio_closep(&w->format->pb);
    avcodec_free_context(&w->video);
    avcodec_free_context(&w->audio);
    sws_freeContext(w->convert);
    av_frame_free(&w->picture);
    av_frame_free(&w->sound);
    av_packet_free(&w->packet);
    avformat_free_context(w->format);
    delete w;
}

bool takes(const AVOutputFormat* f, AVCodecID id) { return avformat_query_codec(f, id, FF_COMPLIANCE_NORMAL) == 1; }

// Sends one frame (null: drain) and writes every packet the encoder gives back.
bool encode(video_writer* w, AVCodecContext* c, AVStream* s, const AVFrame* frame, std::string& error)
{
    int r = avcodec_send_frame(c, frame);
    if (r < 0)
        return fail_av(w, "encoding", r, error);
    for (;;) {
        r = avcodec_receive_packet(c, w->packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail_av(w, "encoding", r, error);
        av_packet_rescale_ts(w->packet, c->time_base, s->time_base);
        w->packet->stream_index = s->index;
        r = av_interleaved_write_frame(w->format, w->packet);
        if (r < 0)
            return fail_av(w, "writing", r, error);
    }
}

bool open_video(video_writer* w, double fps, std::string& error)
{
    const AVOutputFormat* f = w->format->oformat;
    const AVCodec* codec = nullptr;
    if (takes(f, AV_CODEC_ID_H264))
        codec = avcodec_find_encoder_by_name("libx264");
    if (!codec && takes(f, AV_CODEC_ID_MPEG4))
        codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        return fail(w, "the container takes neither H.264 nor MPEG-4 video", error);
    w->codec_name = codec->name;
    AVCodecContext* c = w->video = avcodec_alloc_context3(codec);
    c->width = w->width;
    c->height = w->height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // Frame k has pts k: the time base is one frame (fractional rates as 30000/1001).
    c->framerate = av_d2q(fps, 1000000);
    c->time_base = av_inv_q(c->framerate);
    c->gop_size = 60;
    c->thread_count = 4; // the machine is shared with the show's own work
    if (std::strcmp(codec->name, "libx264") == 0) {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "16", 0);
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    if (f->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0)
        return fail_av(w, "opening the video encoder", r, error);
    w->video_stream = avformat_new_stream(w->format, nullptr);
    if (!w->video_stream)
        return fail(w, "out of memory", error);
    w->video_stream->time_base = c->time_base;
    w->video_stream->avg_frame_rate = c->framerate;
    avcodec_parameters_from_context(w->video_stream->codecpar, c);

    w->picture = av_frame_alloc();
    if (!w->picture)
        return fail(w, "out of memory", error);
    w->picture->format = c->pix_fmt;
    w->picture->width = c->width;
    w->picture->height = c->height;
    if (av_frame_get_buffer(w->picture, 0) < 0)
        return fail(w, "out of memory", error);
    // The console's pixels are bytes B, G, R, X in memory.
    w->convert = sws_getContext(w->width, w->height, AV_PIX_FMT_BGR0, w->width, w->height, AV_PIX_FMT_YUV420P,
                                SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!w->convert)
        return fail(w, "no colour conversion to YUV 4:2:0", error);
    return true;
}

bool open_audio(video_writer* w, int rate, std::string& error)
{
    if (!takes(w->format->oformat, AV_CODEC_ID_PCM_S16LE))
        return fail(w, "the container takes no 16-bit PCM audio (use .mkv, .avi or .mov)", error);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec)
        return fail(w, "no PCM encoder", error);
    AVCodecContext* c = w->audio = avcodec_alloc_context3(codec);
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, 2);
    c->time_base = AVRational{1, rate};
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0)
        return fail_av(w, "opening the audio encoder", r, error);
    w->audio_stream = avformat_new_stream(w->format, nullptr);
    if (!w->audio_stream)
        return fail(w, "out of memory", error);
    w->audio_stream->time_base = c->time_base;
    avcodec_parameters_from_context(w->audio_stream->codecpar, c);
    w->sound = av_frame_alloc();
    return w->sound != nullptr || fail(w, "out of memory", error);
}

} // namespace

video_writer* video_writer_open(const char* path, int width, int height, double fps, int audio_rate,
                                std::string& error)
{
    // The encoders' own notes (libx264 prints its settings) would break the progress line.
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
    video_writer* w = new video_writer;
    w->path = path ? path : "";
    w->width = width;
    w->height = height;
    bool ok = true;
    if (!(fps > 0) || width <= 0 || height <= 0 || (width & 1) || (height & 1) || audio_rate <= 0)
        ok = fail(w, "frame size, rate or sample rate out of range", error);
    if (ok && avformat_alloc_output_context2(&w->format, nullptr, nullptr, w->path.c_str()) < 0)
        ok = fail(w, "no container for this file name's extension", error);
    ok = ok && (w->packet = av_packet_alloc()) != nullptr;
    ok = ok && open_video(w, fps, error) && open_audio(w, audio_rate, error);
    if (ok && !(w->format->oformat->flags & AVFMT_NOFILE)) {
        const int r = avio_open(&w->format->pb, w->path.c_str(), AVIO_FLAG_WRITE);
        if (r < 0)
            ok = fail_av(w, "cannot be written", r, error);
        else
            w->file_open = true;
    }
    if (ok) {
        const int r = avformat_write_header(w->format, nullptr);
        if (r < 0)
            ok = fail_av(w, "writing the header", r, error);
        else
            w->header_written = true;
    }
    if (!ok) {
        free_writer(w);
        return nullptr;
    }
    return w;
}

bool video_writer_frame(video_writer* w, const uint32_t* pixels, std::string& error)
{
    if (av_frame_make_writable(w->picture) < 0)
        return fail(w, "out of memory", error);
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int stride[1] = {w->width * 4};
    sws_scale(w->convert, src, stride, 0, w->height, w->picture->data, w->picture->linesize);
    w->picture->pts = w->video_pts++;
    return encode(w, w->video, w->video_stream, w->picture, error);
}

bool video_writer_audio(video_writer* w, const int16_t* samples, uint32_t frames, std::string& error)
{
    if (frames == 0)
        return true;
    AVFrame* f = w->sound;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = w->audio->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &w->audio->ch_layout);
    f->nb_samples = static_cast<int>(frames);
    if (av_frame_get_buffer(f, 0) < 0)
        return fail(w, "out of memory", error);
    std::memcpy(f->data[0], samples, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    f->pts = w->audio_pts;
    w->audio_pts += frames;
    return encode(w, w->audio, w->audio_stream, f, error);
}

bool video_writer_close(video_writer* w, std::string& error)
{
    if (!w)
        return true;
    // The first failure is the one reported.
    std::string later;
    bool ok = encode(w, w->video, w->video_stream, nullptr, error);
    ok = encode(w, w->audio, w->audio_stream, nullptr, ok ? error : later) && ok;
    if (w->header_written) {
        const int r = av_write_trailer(w->format);
        if (r < 0 && ok)
            ok = fail_av(w, "finishing the file", r, error);
    }
    free_writer(w);
    return ok;
}

const char* video_writer_codec(video_writer* w) { return w ? w->codec_name : ""; }
