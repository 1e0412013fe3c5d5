/*
 * Turns pixel frames and interleaved stereo s16 samples into one encoded audio and video file
 * through FFmpeg. video_writer_open checks the settings, sets up both encoders and then writes the
 * container header; if a step fails, it frees what exists and returns null. Pictures and sample
 * blocks then go through encode, which sends a frame to its encoder and passes the finished
 * packets to the shared muxer. Time is kept by two counters, one in pictures and one in sample
 * frames, so the caller sets the timing by how much it appends. video_writer_close has to come
 * last: it drains both encoders, writes the trailer and frees the writer.
 */
#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Owns the FFmpeg objects below until free_writer. The pointers start null so that a writer whose
// set-up stopped halfway can be freed the same way as a complete one.
struct video_writer {
    std::string path;
    video_writer_settings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // The next timestamps, in units of each encoder's time base: pictures for video, sample frames
    // for audio.
    int64_t video_pts = 0, audio_pts = 0;
    std::vector<int16_t> pending; // interleaved samples not yet a whole encoder frame
    bool file_open = false, header_written = false;
    // Both names point at strings inside FFmpeg's codec descriptions, so the writer does not free
    // them.
    const char* codec_name = "";
    const char* audio_codec_name = "";
};

namespace {

// Returns false in all cases, so a caller can set the error and leave in one expression, as in
// `return fail(...)` or `ok || fail(...)`.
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

// Also used on a half-built writer: FFmpeg's free functions accept null here. The file is closed
// first because its handle sits inside the format context that is freed near the end.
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

// avformat_query_codec can also answer with a negative code when the muxer does not know; that
// counts as no.
bool takes(const AVOutputFormat* f, AVCodecID id) { return avformat_query_codec(f, id, FF_COMPLIANCE_NORMAL) == 1; }

bool named(const AVOutputFormat* f, const char* name)
{
    // Format names are comma-separated lists ("mov,mp4,m4a,3gp,...") for demuxers; muxers have one.
    return f->name && std::strcmp(f->name, name) == 0;
}

// Sends one frame (null: drain) and writes every packet the encoder gives back.
bool encode(video_writer* w, AVCodecContext* c, AVStream* s, const AVFrame* frame, std::string& error)
{
    // The encoder cannot refuse the frame for being full, since the previous call took packets
    // until none were left. A frame with reference-counted buffers is referenced, not copied, so
    // its pixels must not be changed in place afterwards.
    int r = avcodec_send_frame(c, frame);
    if (r < 0)
        return fail_av(w, "encoding", r, error);
    for (;;) {
        r = avcodec_receive_packet(c, w->packet);
        // EAGAIN means the encoder wants more input before it gives another packet, EOF that a
        // drain is complete. Both are normal ends, and one frame may yield no packet or several.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail_av(w, "encoding", r, error);
        // The muxer may have replaced the stream's time base when the header was written. Matroska
        // counts milliseconds, so picture 3 at 60 fps goes from pts 3 to 50.
        av_packet_rescale_ts(w->packet, c->time_base, s->time_base);
        w->packet->stream_index = s->index;
        // Takes over the packet's data and leaves the packet blank, so the next round can use it
        // again without an unref. It also holds packets back as needed to order sound and picture
        // by time.
        r = av_interleaved_write_frame(w->format, w->packet);
        if (r < 0)
            return fail_av(w, "writing", r, error);
    }
}

// An encoder named in the settings wins; otherwise the container decides, H.264 before MPEG-4.
// Null means `error` has been set.
const AVCodec* video_codec_for(video_writer* w, std::string& error)
{
    const AVOutputFormat* f = w->format->oformat;
    const std::string& asked = w->settings.video_encoder;
    if (!asked.empty() || takes(f, AV_CODEC_ID_H264)) {
        const char* name = asked.empty() ? "libx264" : asked.c_str();
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
            fail(w, std::string("no video encoder '") + name + "' in this FFmpeg", error);
        // Repeats the test above because fail returns a bool, while this function has to return a
        // pointer.
        return codec && codec->type == AVMEDIA_TYPE_VIDEO ? codec : nullptr;
    }
    if (takes(f, AV_CODEC_ID_MPEG4)) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            fail(w, "no video encoder 'mpeg4' in this FFmpeg", error);
        return codec;
    }
    fail(w, "the container takes neither H.264 nor MPEG-4 video", error);
    return nullptr;
}

// Builds the encoder, its stream, the reusable picture and the colour converter, in that order.
// What is allocated before a failure stays in the writer for free_writer.
bool open_video(video_writer* w, std::string& error)
{
    const video_writer_settings& s = w->settings;
    const AVCodec* codec = video_codec_for(w, error);
    if (!codec)
        return false;
    w->codec_name = codec->name;
    AVCodecContext* c = w->video = avcodec_alloc_context3(codec);
    if (!c)
        return fail(w, "out of memory", error);
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // These four are only tags telling a player how to read the values. The conversion set up at
    // the end of this function has to produce the same matrix and range, or colours shift on
    // playback.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // Frame k has pts k: the time base is one frame (fractional rates as 30000/1001).
    c->framerate = av_d2q(s.fps, 1000000);
    c->time_base = av_inv_q(c->framerate);
    // 60 fps gives 120 and 29.97 gives 60. At 0.2 fps the product rounds to 0, which the lower
    // bound turns into 1.
    c->gop_size = std::max(1, static_cast<int>(std::lround(s.fps * 2))); // a key frame every 2 s, for seeking
    c->thread_count = 0; // the encoder's own threads, as many as it sees fit
    if (std::strcmp(codec->name, "libx264") == 0) {
        static const char* const presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                              "medium",    "slow",      "slower",   "veryslow", "placebo"};
        // The name is checked against the list here because the option is stored as plain text,
        // and a bad one would otherwise surface only when the encoder opens, with a less helpful
        // message.
        if (std::find(std::begin(presets), std::end(presets), s.preset) == std::end(presets) ||
            av_opt_set(c->priv_data, "preset", s.preset.c_str(), 0) < 0)
            return fail(w, "libx264 has no preset '" + s.preset + "' (ultrafast, superfast, veryfast, faster, fast, "
                           "medium, slow, slower, veryslow, placebo)", error);
        av_opt_set_int(c->priv_data, "crf", s.crf, 0);
        if (s.max_bitrate > 0) {
            // Constant quality up to a ceiling: frames of pure noise take a coarser
            // quantiser instead of tens of megabits each (a two-second buffer).
            c->rc_max_rate = s.max_bitrate;
            // The field is an int: a ceiling of 1,200,000,000 doubles to 2,400,000,000, which is
            // past 2,147,483,647 and is cut to that.
            c->rc_buffer_size = static_cast<int>(std::min<int64_t>(s.max_bitrate * 2, INT32_MAX));
        }
    } else {
        // Other encoders run at a fixed quantiser of 3, given in FFmpeg's lambda units. The crf,
        // preset and bitrate ceiling settings have no effect on this branch.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    // Such containers keep the codec headers once, in the file's own header, instead of in the
    // stream. The flag must be set before avcodec_open2, which produces those headers.
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0)
        return fail_av(w, "opening the video encoder", r, error);
    w->video_stream = avformat_new_stream(w->format, nullptr);
    if (!w->video_stream)
        return fail(w, "out of memory", error);
    w->video_stream->time_base = c->time_base;
    w->video_stream->avg_frame_rate = c->framerate;
    // Has to follow avcodec_open2, because the codec headers copied here exist only once the
    // encoder is open.
    avcodec_parameters_from_context(w->video_stream->codecpar, c);

    w->picture = av_frame_alloc();
    if (!w->picture)
        return fail(w, "out of memory", error);
    w->picture->format = c->pix_fmt;
    w->picture->width = c->width;
    w->picture->height = c->height;
    if (av_frame_get_buffer(w->picture, 0) < 0)
        return fail(w, "out of memory", error);
    // Black: what the scaled picture leaves uncovered stays so.
    std::memset(w->picture->data[0], 16, static_cast<size_t>(w->picture->linesize[0]) * c->height);
    // 128 is neutral chroma. The planes have half the rows in 4:2:0, so a 1080-row frame fills 540
    // here, and linesize covers the row padding too.
    std::memset(w->picture->data[1], 128, static_cast<size_t>(w->picture->linesize[1]) * (c->height / 2));
    std::memset(w->picture->data[2], 128, static_cast<size_t>(w->picture->linesize[2]) * (c->height / 2));

    // Pixels handed in as bytes B, G, R, X (full range) into the placement, BT.709 limited range.
    w->convert = sws_getContext(s.source_width, s.source_height, AV_PIX_FMT_BGR0, s.place_width, s.place_height,
                                AV_PIX_FMT_YUV420P, (s.smooth ? SWS_BICUBIC : SWS_POINT) | SWS_ACCURATE_RND,
                                nullptr, nullptr, nullptr);
    if (!w->convert)
        return fail(w, "no colour conversion to YUV 4:2:0", error);
    // swscale would otherwise use BT.601 coefficients. The 1 and 0 mark full-range input and
    // limited-range output, so white 255 becomes luma 235 and black becomes 16; brightness 0 with
    // contrast and saturation at 1 << 16 (1.0) leaves the picture unadjusted.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(w->convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

// Settles the kind of audio first, checks it against the container, then looks for an encoder.
// Null means `error` has been set.
const AVCodec* audio_codec_for(video_writer* w, std::string& error)
{
    const AVOutputFormat* f = w->format->oformat;
    video_audio kind = w->settings.audio;
    // AVI gets PCM even if its muxer would accept AAC. So .mp4 resolves to AAC and .avi to PCM,
    // and the two checks below apply to this result as well as to an explicit request.
    if (kind == video_audio::automatic)
        kind = takes(f, AV_CODEC_ID_AAC) && !named(f, "avi") ? video_audio::aac : video_audio::pcm;
    const char* container = f->name ? f->name : "this";
    if (kind == video_audio::pcm && !takes(f, AV_CODEC_ID_PCM_S16LE)) {
        fail(w, std::string("the ") + container + " container takes no 16-bit PCM audio (use .mkv, .mov or .avi)",
             error);
        return nullptr;
    }
    if (kind == video_audio::aac && (!takes(f, AV_CODEC_ID_AAC) || named(f, "avi"))) {
        fail(w, std::string("the ") + container + " container takes no AAC audio here (use .mp4, .mkv or .mov)",
             error);
        return nullptr;
    }
    const std::string& asked = w->settings.audio_encoder;
    const AVCodec* codec = nullptr;
    // A named encoder replaces the usual choice only after the container checks, which look at the
    // kind of audio and not at this name.
    if (!asked.empty())
        codec = avcodec_find_encoder_by_name(asked.c_str());
    else if (kind == video_audio::pcm)
        codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    else if (!(codec = avcodec_find_encoder_by_name("libfdk_aac")))
        codec = avcodec_find_encoder_by_name("aac");
    const char* name = !asked.empty() ? asked.c_str() : kind == video_audio::pcm ? "pcm_s16le" : "aac";
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO) {
        fail(w, std::string("no audio encoder '") + name + "' in this FFmpeg", error);
        return nullptr;
    }
    return codec;
}

// The encoder's sample format: interleaved s16 when it takes it, else planar float.
AVSampleFormat sample_format_for(const AVCodec* codec)
{
    // No list means the encoder does not state its formats; s16 is then assumed.
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    AVSampleFormat found = AV_SAMPLE_FMT_NONE;
    // The list ends with AV_SAMPLE_FMT_NONE. s16 wins wherever it stands, so {fltp, s16} gives s16
    // and {fltp} alone gives fltp. If neither is there, NONE goes back and open_audio refuses the
    // encoder. encode_audio handles just these two layouts.
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_S16)
            return *f;
        if (*f == AV_SAMPLE_FMT_FLTP)
            found = *f;
    }
    return found;
}

bool open_audio(video_writer* w, std::string& error)
{
    const AVCodec* codec = audio_codec_for(w, error);
    if (!codec)
        return false;
    w->audio_codec_name = codec->name;
    const AVSampleFormat format = sample_format_for(codec);
    if (format == AV_SAMPLE_FMT_NONE)
        return fail(w, std::string("the audio encoder '") + codec->name + "' takes neither s16 nor float samples",
                    error);
    AVCodecContext* c = w->audio = avcodec_alloc_context3(codec);
    if (!c)
        return fail(w, "out of memory", error);
    c->sample_fmt = format;
    c->sample_rate = w->settings.audio_rate;
    av_channel_layout_default(&c->ch_layout, 2);
    // One tick is one sample frame, which is what lets audio_pts advance by the number of frames
    // encoded.
    c->time_base = AVRational{1, w->settings.audio_rate};
    if (codec->id == AV_CODEC_ID_AAC)
        c->bit_rate = 256000;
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
    // Only the empty frame is made here; encode_audio gives it a new buffer for each block.
    w->sound = av_frame_alloc();
    return w->sound != nullptr || fail(w, "out of memory", error);
}

// Encodes `frames` sample frames from the front of the pending samples.
bool encode_audio(video_writer* w, int frames, std::string& error)
{
    AVFrame* f = w->sound;
    // Drops the previous block's buffer, which the encoder may still be holding, and resets the
    // fields, so format, rate, layout and count are set again each time. `pending` must hold at
    // least `frames` * 2 values.
    av_frame_unref(f);
    f->format = w->audio->sample_fmt;
    f->sample_rate = w->audio->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &w->audio->ch_layout);
    f->nb_samples = frames;
    if (av_frame_get_buffer(f, 0) < 0)
        return fail(w, "out of memory", error);
    const int16_t* in = w->pending.data();
    if (f->format == AV_SAMPLE_FMT_S16) {
        std::memcpy(f->data[0], in, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    } else {
        // Planar float keeps left and right in separate planes, so the interleaved pairs are
        // split.
        float* left = reinterpret_cast<float*>(f->data[0]);
        float* right = reinterpret_cast<float*>(f->data[1]);
        for (int i = 0; i < frames; ++i) {
            // Scales to -1.0 up to just under 1.0: -32768 gives -1.0 and 16384 gives 0.5.
            left[i] = static_cast<float>(in[2 * i]) * (1.0f / 32768.0f);
            right[i] = static_cast<float>(in[2 * i + 1]) * (1.0f / 32768.0f);
        }
    }
    // Safe to drop only after the copy above, since `in` points into this vector. The samples left
    // over move to the front for the next block.
    w->pending.erase(w->pending.begin(), w->pending.begin() + static_cast<ptrdiff_t>(frames) * 2);
    // The block starts where the last one ended: blocks of 1024 get pts 0, 1024, 2048.
    f->pts = w->audio_pts;
    w->audio_pts += frames;
    return encode(w, w->audio, w->audio_stream, f, error);
}

// Sends the writer's own picture under the next pts. The counter is shared with
// video_writer_frame_picture, so both kinds of frame can be mixed in one file.
bool write_picture(video_writer* w, std::string& error)
{
    w->picture->pts = w->video_pts++;
    return encode(w, w->video, w->video_stream, w->picture, error);
}

} // namespace

// Works on its own copy of the settings, filling in defaults before checking them. `ok` carries
// the first failure past the remaining steps to a single clean-up at the end.
video_writer* video_writer_open(const char* path, const video_writer_settings& settings, std::string& error)
{
    // The encoders' own notes (libx264 prints its settings) would break the progress line.
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
    video_writer* w = new video_writer;
    w->path = path ? path : "";
    w->settings = settings;
    video_writer_settings& s = w->settings;
    if (s.source_width <= 0 || s.source_height <= 0) {
        s.source_width = s.width;
        s.source_height = s.height;
    }
    // With source and placement both left at 0, each becomes the whole frame, so they match and
    // pass the check below even without `smooth`.
    if (s.place_width <= 0 || s.place_height <= 0) {
        s.place_x = s.place_y = 0;
        s.place_width = s.width;
        s.place_height = s.height;
    }
    bool ok = true;
    // Offsets and sizes must be even because a chroma sample covers two pixels each way. A
    // 1440x1080 placement at x 240 in a 1920x1080 file passes, as 240 + 1440 = 1680 fits; at x 241
    // it fails.
    const bool placed = s.place_x >= 0 && s.place_y >= 0 && !(s.place_x & 1) && !(s.place_y & 1) &&
                        !(s.place_width & 1) && !(s.place_height & 1) && s.place_x + s.place_width <= s.width &&
                        s.place_y + s.place_height <= s.height &&
                        (s.smooth || (s.place_width == s.source_width && s.place_height == s.source_height));
    // Written as !(fps > 0) so that a NaN rate is refused too.
    if (!(s.fps > 0) || s.width <= 0 || s.height <= 0 || (s.width & 1) || (s.height & 1) || s.audio_rate <= 0 ||
        s.width > 16384 || s.height > 16384 || !placed)
        ok = fail(w, "frame size, rate or sample rate out of range", error);
    else if (s.crf < 0 || s.crf > 51)
        ok = fail(w, "the quality (crf) is out of range 0..51", error);
    if (ok && avformat_alloc_output_context2(&w->format, nullptr, nullptr, w->path.c_str()) < 0)
        ok = fail(w, "no container for this file name's extension", error);
    ok = ok && ((w->packet = av_packet_alloc()) != nullptr || fail(w, "out of memory", error));
    ok = ok && open_video(w, error) && open_audio(w, error);
    // The file is opened only after both encoders are ready, because opening it for writing
    // empties an existing one. Formats flagged AVFMT_NOFILE do their own output and get no handle.
    if (ok && !(w->format->oformat->flags & AVFMT_NOFILE)) {
        const int r = avio_open(&w->format->pb, w->path.c_str(), AVIO_FLAG_WRITE);
        if (r < 0)
            ok = fail_av(w, "cannot be written", r, error);
        else
            w->file_open = true;
    }
    if (ok) {
        // MP4 and QuickTime: the index in front, so the file plays while it downloads.
        AVDictionary* options = nullptr;
        if (named(w->format->oformat, "mp4") || named(w->format->oformat, "mov"))
            av_dict_set(&options, "movflags", "+faststart", 0);
        // Both streams must exist by now, since the header describes them. Options the muxer did
        // not use stay in the dictionary, which is freed either way.
        const int r = avformat_write_header(w->format, &options);
        av_dict_free(&options);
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
    // The encoder may still hold the last picture; in that case this moves to a copy, black
    // surround included, before new pixels are written.
    if (av_frame_make_writable(w->picture) < 0)
        return fail(w, "out of memory", error);
    const video_writer_settings& s = w->settings;
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    // Four bytes per pixel and no padding: a 1280-pixel row is 5120 bytes.
    const int stride[1] = {s.source_width * 4};
    AVFrame* p = w->picture;
    // Points each plane at the placement's top left corner. For place_x 240 and place_y 60 that is
    // row 60, column 240 in luma and row 30, column 120 in both chroma planes.
    uint8_t* dst[3] = {p->data[0] + static_cast<ptrdiff_t>(s.place_y) * p->linesize[0] + s.place_x,
                       p->data[1] + static_cast<ptrdiff_t>(s.place_y / 2) * p->linesize[1] + s.place_x / 2,
                       p->data[2] + static_cast<ptrdiff_t>(s.place_y / 2) * p->linesize[2] + s.place_x / 2};
    sws_scale(w->convert, src, stride, 0, s.source_height, dst, p->linesize);
    return write_picture(w, error);
}

// The picture repeated is the one video_writer_frame fills, black before its first call. Only the
// pts changes, so there is no conversion or copy.
bool video_writer_repeat(video_writer* w, std::string& error) { return write_picture(w, error); }

struct video_picture {
    AVFrame* frame = nullptr;
};

// Reads nothing from the writer but the frame size, and gives null when memory runs out.
video_picture* video_picture_new(const video_writer* w)
{
    auto* p = new video_picture;
    p->frame = av_frame_alloc();
    if (p->frame) {
        p->frame->format = AV_PIX_FMT_YUV420P;
        p->frame->width = w->settings.width;
        p->frame->height = w->settings.height;
    }
    // video_picture_free copes with a missing frame, so both failures share this exit.
    if (!p->frame || av_frame_get_buffer(p->frame, 0) < 0) {
        video_picture_free(p);
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
        std::memset(p->frame->data[i], i == 0 ? 16 : 128,
                    static_cast<size_t>(p->frame->linesize[i]) * (i == 0 ? p->frame->height : p->frame->height / 2));
    return p;
}

// Ask for the planes before each refill: if the encoder still holds the buffer, the frame moves to
// a new one and earlier pointers no longer lead to it.
bool video_picture_planes(video_picture* p, uint8_t* planes[3], int strides[3])
{
    if (av_frame_make_writable(p->frame) < 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        planes[i] = p->frame->data[i];
        strides[i] = p->frame->linesize[i];
    }
    return true;
}

void video_picture_free(video_picture* p)
{
    if (!p)
        return;
    // Drops only this reference; a buffer the encoder still uses lives on until it is done with
    // it.
    av_frame_free(&p->frame);
    delete p;
}

bool video_writer_frame_picture(video_writer* w, video_picture* p, std::string& error)
{
    // The pts lives in the frame itself, and the encoder's reference carries its own copy, so the
    // same picture can be handed in again under a later number.
    p->frame->pts = w->video_pts++;
    return encode(w, w->video, w->video_stream, p->frame, error);
}

bool video_writer_audio(video_writer* w, const int16_t* samples, uint32_t frames, std::string& error)
{
    // The samples are copied, so the caller's buffer is free again on return.
    w->pending.insert(w->pending.end(), samples, samples + static_cast<size_t>(frames) * 2);
    // PCM takes any count; a compressing encoder takes its own frame size.
    const int size = w->audio->frame_size > 0 ? w->audio->frame_size : static_cast<int>(w->pending.size() / 2);
    // With a frame size of 1024 and 735 samples a call, the first call encodes nothing; the second
    // has 1470, encodes 1024 and keeps 446. For PCM, size is all that is pending, so one pass
    // empties it. With nothing pending, size is 0 and the first test stops the loop.
    while (size > 0 && w->pending.size() / 2 >= static_cast<size_t>(size))
        if (!encode_audio(w, size, error))
            return false;
    return true;
}

bool video_writer_close(video_writer* w, std::string& error)
{
    if (!w)
        return true;
    // The first failure is the one reported. The last, short block of samples
    // goes as it is (a smaller last frame), so the sound ends where it was cut.
    std::string later;
    // A null frame tells the encoder that no more input follows, which brings out the pictures it
    // was holding back.
    bool ok = encode(w, w->video, w->video_stream, nullptr, error);
    if (ok && !w->pending.empty())
        ok = encode_audio(w, static_cast<int>(w->pending.size() / 2), error);
    // The audio encoder is drained even after a failure, with its message sent to `later` so the
    // first one survives. The short block has to go in before this, as no input is accepted after
    // a drain.
    ok = encode(w, w->audio, w->audio_stream, nullptr, ok ? error : later) && ok;
    if (w->header_written) {
        // Tried even after an earlier failure; its own error is reported only if nothing failed
        // before it.
        const int r = av_write_trailer(w->format);
        if (r < 0 && ok)
            ok = fail_av(w, "finishing the file", r, error);
    }
    // `w` is gone from here on, whatever the result, so the caller must not use or close it again.
    free_writer(w);
    return ok;
}

// A null writer gives an empty name instead of a crash, here and in the next function.
const char* video_writer_codec(const video_writer* w) { return w ? w->codec_name : ""; }
const char* video_writer_audio_codec(const video_writer* w) { return w ? w->audio_codec_name : ""; }
