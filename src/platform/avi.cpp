#include "platform/avi.h"

#include "loaders/input_limits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Without a keyframe index, a frame at most this far ahead is reached by
// decoding forward, one further away by a seek.
constexpr int64_t FORWARD_DECODE_LIMIT = 64;
// Broken frames in a row after which decoding forward gives up.
constexpr int MAX_DECODE_ERRORS = 64;

char last_error[256];
int init_count = 0;
int saved_log_level = -1;

void set_error(const char* format, const char* detail)
{
    std::snprintf(last_error, sizeof last_error, format, detail);
}

void set_av_error(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(code, text, sizeof text);
    std::snprintf(last_error, sizeof last_error, "%s: %s", what, text);
}

} // namespace

struct avi_stream {
    AVFormatContext* format = nullptr;
    AVStream* st = nullptr;
    int index = -1;
    AVRational rate{0, 1}; // frames per second
    int64_t start = 0;     // timestamp of frame 0
    int32_t length = 0;
    int32_t width = 0;
    int32_t height = 0;
    int refs = 1;          // the caller's and each open decoder's
};

namespace {

void stream_unref(avi_stream* s)
{
    if (--s->refs > 0)
        return;
    avformat_close_input(&s->format);
    delete s;
}

AVRational stream_rate(const AVStream* st)
{
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        return st->avg_frame_rate;
    if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
        return st->r_frame_rate;
    if (st->time_base.num > 0 && st->time_base.den > 0)
        return AVRational{st->time_base.den, st->time_base.num};
    return AVRational{25, 1};
}

// Frames of the stream: the container's count when it keeps one; otherwise
// the packets are counted in one pass over the file (then rewound), which is
// exact where a duration-based estimate is not.
int32_t stream_length(AVFormatContext* format, const AVStream* st, int index)
{
    int64_t n = st->nb_frames;
    if (n <= 0) {
        AVPacket* packet = av_packet_alloc();
        n = 0;
        while (packet && av_read_frame(format, packet) >= 0) {
            n += packet->stream_index == index;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_seek_frame(format, index, st->start_time != AV_NOPTS_VALUE ? st->start_time : 0, AVSEEK_FLAG_BACKWARD);
    }
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// The stream number of video stream number `index` (attached pictures are
// not streams of the clip), or -1.
int video_stream(const AVFormatContext* format, int32_t index)
{
    for (unsigned i = 0, seen = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (static_cast<int32_t>(seen++) == index)
            return static_cast<int>(i);
    }
    return -1;
}

// True, with the reason set, for a frame size over the clip frame limit.
bool frame_over_limit(const AVCodecParameters* par)
{
    if (int64_t{par->width} * par->height <= LIMIT_CLIP_FRAME_PIXELS)
        return false;
    std::snprintf(last_error, sizeof last_error, "frame of %d x %d pixels is over the clip frame limit of %lld pixels",
                  par->width, par->height, static_cast<long long>(LIMIT_CLIP_FRAME_PIXELS));
    return true;
}

} // namespace

// FFmpeg's own chatter (format guesses, codec warnings) would add lines of
// its own to ours; while the library is up it only reports real errors,
// unless someone has already chosen a level.
void AVIFileInit()
{
    if (init_count++ == 0 && av_log_get_level() == AV_LOG_INFO) {
        saved_log_level = AV_LOG_INFO;
        av_log_set_level(AV_LOG_ERROR);
    }
}

void AVIFileExit()
{
    if (init_count > 0 && --init_count == 0 && saved_log_level >= 0) {
        if (av_log_get_level() == AV_LOG_ERROR)
            av_log_set_level(saved_log_level);
        saved_log_level = -1;
    }
}

const char* avi_last_error() { return last_error; }

int32_t AVIStreamOpenFromFileA(PAVISTREAM* out, const char* path, uint32_t type, int32_t index,
                               unsigned mode, const void*)
{
    if (out == nullptr)
        return AVIERR_BADPARAM;
    *out = nullptr;
    if (path == nullptr || type != streamtypeVIDEO || mode != OF_READ || index < 0) {
        set_error("%s", "bad arguments to open a video stream");
        return AVIERR_BADPARAM;
    }
    AVFormatContext* format = nullptr;
    int rc = avformat_open_input(&format, path, nullptr, nullptr);
    if (rc < 0) {
        set_av_error("cannot open", rc);
        return AVIERR_FILEOPEN;
    }
    // Every frame is held several times on its way (decoder, converter,
    // bitmap, image): the size the header states is checked before any of
    // them is made, and before the decoders probe the streams.
    int found = video_stream(format, index);
    if (found >= 0 && frame_over_limit(format->streams[found]->codecpar)) {
        avformat_close_input(&format);
        return AVIERR_NODATA;
    }
    // A size only the probing finds is bounded too: those decoders refuse
    // pictures over the limit.
    std::vector<AVDictionary*> probe(format->nb_streams, nullptr);
    for (AVDictionary*& d : probe)
        av_dict_set_int(&d, "max_pixels", LIMIT_CLIP_FRAME_PIXELS, 0);
    rc = avformat_find_stream_info(format, probe.empty() ? nullptr : probe.data());
    for (AVDictionary*& d : probe)
        av_dict_free(&d);
    if (rc < 0) {
        avformat_close_input(&format);
        set_av_error("cannot read the stream information", rc);
        return AVIERR_FILEOPEN;
    }
    found = video_stream(format, index);
    if (found < 0 || format->streams[found]->codecpar->width <= 0 || format->streams[found]->codecpar->height <= 0) {
        avformat_close_input(&format);
        set_error("%s", found < 0 ? "no video stream" : "video stream without a frame size");
        return AVIERR_NODATA;
    }
    if (frame_over_limit(format->streams[found]->codecpar)) {
        avformat_close_input(&format);
        return AVIERR_NODATA;
    }
    // Only the chosen stream's packets are wanted.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != found)
            format->streams[i]->discard = AVDISCARD_ALL;
    avi_stream* s = new avi_stream;
    s->format = format;
    s->index = found;
    s->st = format->streams[found];
    s->rate = stream_rate(s->st);
    s->start = s->st->start_time != AV_NOPTS_VALUE ? s->st->start_time : 0;
    s->length = stream_length(format, s->st, found);
    s->width = s->st->codecpar->width;
    s->height = s->st->codecpar->height;
    *out = s;
    return AVIERR_OK;
}

int32_t AVIStreamInfoA(PAVISTREAM s, AVISTREAMINFOA* info, int32_t size)
{
    if (s == nullptr)
        return AVIERR_BADHANDLE;
    if (info == nullptr || size < static_cast<int32_t>(sizeof(AVISTREAMINFOA)))
        return AVIERR_BADPARAM;
    *info = AVISTREAMINFOA{};
    info->fccType = streamtypeVIDEO;
    info->fccHandler = s->st->codecpar->codec_tag;
    info->dwScale = static_cast<uint32_t>(s->rate.den);
    info->dwRate = static_cast<uint32_t>(s->rate.num);
    info->dwLength = static_cast<uint32_t>(s->length);
    info->rcFrame = avi_rect{0, 0, s->width, s->height};
    std::snprintf(info->szName, sizeof info->szName, "%s", avcodec_get_name(s->st->codecpar->codec_id));
    return AVIERR_OK;
}

int32_t AVIStreamLength(PAVISTREAM s) { return s ? s->length : 0; }

int32_t AVIStreamSampleToTime(PAVISTREAM s, int32_t sample)
{
    if (s == nullptr)
        return 0;
    // sample frames of den/num seconds each, in whole milliseconds.
    const int64_t ms = av_rescale_rnd(sample, int64_t{1000} * s->rate.den, s->rate.num, AV_ROUND_DOWN);
    return ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : static_cast<int32_t>(ms);
}

int32_t AVIStreamRelease(PAVISTREAM s)
{
    if (s == nullptr)
        return 0;
    const int left = s->refs - 1;
    stream_unref(s);
    return left;
}

// ---------------------------------------------------------------------------
// Frame decoder

struct avi_getframe {
    avi_stream* s = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* held = nullptr;  // latest decoded frame at or before the last request
    AVFrame* ahead = nullptr; // a decoded frame past the last request, not yet shown
    int64_t held_number = -1;
    int64_t ahead_number = -1;
    int64_t last_number = -1; // number of the latest frame out of the decoder
    bool drained = false;     // end of file reached and the decoder flushed
    SwsContext* sws = nullptr;
    std::vector<uint8_t> bgr; // aligned top-down BGR rows for the converter
    int bgr_stride = 0;
    std::vector<uint8_t> dib; // header + bottom-up rows
    int64_t dib_frame = -1;   // number of the decoded frame the bitmap shows
    int64_t dib_position = -1; // position last handed out
    int32_t seeks = 0;
    // Bitmaps handed out, by position, while they fit in keep_bytes.
    std::unordered_map<int32_t, std::vector<uint8_t>> kept;
    size_t kept_bytes = 0, keep_bytes = AVI_KEPT_BYTES;
    // Frame numbers come from timestamps less this offset. A stream without
    // presentation times (AVI) has its frames named from decoding times; with
    // B-frames these are late by the decoder's reordering delay, learnt from
    // the first frame, which is frame 0. After a seek they would name frames
    // wrongly, so such a stream only ever seeks back to its start.
    int64_t label_offset = 0;
    bool start_only = false;
};

namespace {

int64_t frame_number(const avi_getframe* g, const AVFrame* f)
{
    const int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return g->last_number + 1;
    return av_rescale_q_rnd(ts - g->s->start, g->s->st->time_base, av_inv_q(g->s->rate),
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)) -
           g->label_offset;
}

int64_t frame_timestamp(const avi_getframe* g, int64_t number)
{
    return g->s->start + av_rescale_q(number, av_inv_q(g->s->rate), g->s->st->time_base);
}

// Next frame out of the decoder into g->ahead; false at the end of the
// stream. Packets the decoder refuses and frames it cannot decode are skipped.
bool decode_next(avi_getframe* g)
{
    for (int errors = 0; errors < MAX_DECODE_ERRORS;) {
        int rc = avcodec_receive_frame(g->decoder, g->ahead);
        if (rc == 0) {
            g->ahead_number = frame_number(g, g->ahead);
            g->last_number = g->ahead_number;
            return true;
        }
        if (rc == AVERROR_EOF)
            return false;
        if (rc != AVERROR(EAGAIN)) {
            ++errors;
            continue;
        }
        if (g->drained)
            return false;
        rc = av_read_frame(g->s->format, g->packet);
        if (rc < 0) {
            g->drained = true;
            avcodec_send_packet(g->decoder, nullptr);
            continue;
        }
        if (g->packet->stream_index == g->s->index && avcodec_send_packet(g->decoder, g->packet) < 0)
            ++errors;
        av_packet_unref(g->packet);
    }
    return false;
}

void forget_frames(avi_getframe* g)
{
    av_frame_unref(g->held);
    av_frame_unref(g->ahead);
    g->held_number = g->ahead_number = -1;
}

bool seek_to(avi_getframe* g, int64_t number)
{
    ++g->seeks;
    const int rc = av_seek_frame(g->s->format, g->s->index, frame_timestamp(g, number), AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(g->decoder);
    forget_frames(g);
    g->drained = false;
    g->last_number = number - 1;
    return rc >= 0;
}

// Whether the index shows a keyframe after frame from and at or before frame to,
// so that seeking skips decoding. Without an index, a long way ahead counts.
bool keyframe_between(const avi_getframe* g, int64_t from, int64_t to)
{
    if (avformat_index_get_entries_count(g->s->st) <= 0)
        return to - from > FORWARD_DECODE_LIMIT;
    const int i = av_index_search_timestamp(g->s->st, frame_timestamp(g, to), AVSEEK_FLAG_BACKWARD);
    if (i < 0)
        return false;
    const AVIndexEntry* e = avformat_index_get_entry(g->s->st, i);
    if (e == nullptr)
        return false;
    const int64_t n = av_rescale_q_rnd(e->timestamp - g->s->start, g->s->st->time_base, av_inv_q(g->s->rate),
                                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    return n > from;
}

// Decodes forward until held is the latest frame at or before number.
void advance_to(avi_getframe* g, int64_t number)
{
    for (;;) {
        if (g->ahead_number >= 0) {
            if (g->ahead_number > number)
                return;
            av_frame_unref(g->held);
            av_frame_move_ref(g->held, g->ahead);
            g->held_number = g->ahead_number;
            g->ahead_number = -1;
            if (g->held_number == number)
                return;
        }
        if (!decode_next(g))
            return;
    }
}

bool convert(avi_getframe* g, const AVFrame* f)
{
    const int w = g->s->width, h = g->s->height;
    const size_t row = static_cast<size_t>(w) * 3;
    uint8_t* out = g->dib.data() + sizeof(BITMAPINFOHEADER);
    if (f->format == AV_PIX_FMT_BGR24 && f->width == w && f->height == h) {
        for (int y = 0; y < h; ++y)
            std::memcpy(out + (h - 1 - y) * row, f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], row);
        return true;
    }
    g->sws = sws_getCachedContext(g->sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                  AV_PIX_FMT_BGR24, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                  nullptr, nullptr, nullptr);
    if (g->sws == nullptr)
        return false;
    uint8_t* dst[4] = {g->bgr.data(), nullptr, nullptr, nullptr};
    int stride[4] = {g->bgr_stride, 0, 0, 0};
    if (sws_scale(g->sws, f->data, f->linesize, 0, f->height, dst, stride) != h)
        return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(out + (h - 1 - y) * row, g->bgr.data() + static_cast<size_t>(y) * g->bgr_stride, row);
    return true;
}

} // namespace

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM s, const BITMAPINFOHEADER* wanted)
{
    if (s == nullptr) // the failure to open the stream has said why
        return nullptr;
    if (wanted != nullptr && (wanted->biBitCount != 24 || wanted->biCompression != 0 ||
                              wanted->biWidth != s->width || wanted->biHeight != s->height)) {
        set_error("%s", "only 24-bit uncompressed frames of the stream's size are offered");
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_decoder(s->st->codecpar->codec_id);
    if (codec == nullptr) {
        set_error("no decoder for %s", avcodec_get_name(s->st->codecpar->codec_id));
        return nullptr;
    }
    avi_getframe* g = new avi_getframe;
    g->decoder = avcodec_alloc_context3(codec);
    g->packet = av_packet_alloc();
    g->held = av_frame_alloc();
    g->ahead = av_frame_alloc();
    int rc = g->decoder && g->packet && g->held && g->ahead ? 0 : AVERROR(ENOMEM);
    if (rc == 0)
        rc = avcodec_parameters_to_context(g->decoder, s->st->codecpar);
    if (rc == 0) {
        g->decoder->pkt_timebase = s->st->time_base;
        g->decoder->max_pixels = LIMIT_CLIP_FRAME_PIXELS; // frames larger than the header said
        rc = avcodec_open2(g->decoder, codec, nullptr);
    }
    if (rc < 0) {
        set_av_error("cannot open the decoder", rc);
        avcodec_free_context(&g->decoder);
        av_packet_free(&g->packet);
        av_frame_free(&g->held);
        av_frame_free(&g->ahead);
        delete g;
        return nullptr;
    }
    g->s = s;
    ++s->refs;
    const int w = s->width, h = s->height;
    g->bgr_stride = (w * 3 + 63) & ~63;
    g->bgr.resize(static_cast<size_t>(g->bgr_stride) * h);
    g->dib.resize(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(w) * h * 3);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = 0;
    header.biSizeImage = static_cast<uint32_t>(w) * h * 3;
    header.biClrUsed = 0;
    std::memcpy(g->dib.data(), &header, sizeof header);
    // Without presentation times the first frame out of the decoder is frame 0.
    if (decode_next(g) && g->ahead->pts == AV_NOPTS_VALUE && g->ahead_number != 0) {
        g->label_offset = g->ahead_number;
        g->start_only = true;
        g->ahead_number = g->last_number = 0;
    }
    return g;
}

const void* AVIStreamGetFrame(PGETFRAME g, int32_t position)
{
    if (g == nullptr || position < 0 || position >= g->s->length)
        return nullptr;
    if (position == g->dib_position)
        return g->dib.data();
    if (const auto k = g->kept.find(position); k != g->kept.end())
        return k->second.data();
    // Frames before the one held (or, with none held, before the next one
    // out of the decoder) are behind it: seek back. Forward, seek only when a
    // keyframe lies past the next frame the decoder would give.
    const int64_t next = g->last_number + 1;
    const bool behind = g->held_number >= 0  ? position < g->held_number
                        : g->ahead_number >= 0 ? position < g->ahead_number
                                               : position < next;
    if (behind && g->start_only)
        seek_to(g, 0);
    else if (behind || (!g->start_only && position > next && keyframe_between(g, next, position)))
        seek_to(g, position);
    advance_to(g, position);
    if (g->held_number < 0) {
        // The seek landed past the frame, or on nothing: decode from the start.
        seek_to(g, 0);
        advance_to(g, position);
        if (g->held_number < 0)
            return nullptr;
    }
    if (g->held_number != g->dib_frame) {
        if (!convert(g, g->held))
            return nullptr;
        g->dib_frame = g->held_number;
    }
    g->dib_position = position;
    if (g->kept_bytes + g->dib.size() <= g->keep_bytes) {
        g->kept[position] = g->dib;
        g->kept_bytes += g->dib.size();
    }
    return g->dib.data();
}

void avi_keep_frames(PGETFRAME g, size_t bytes)
{
    if (g == nullptr)
        return;
    g->keep_bytes = bytes;
    if (g->kept_bytes > bytes) {
        g->kept.clear();
        g->kept_bytes = 0;
    }
}

int32_t avi_seek_count(PGETFRAME g) { return g ? g->seeks : 0; }

int32_t AVIStreamGetFrameClose(PGETFRAME g)
{
    if (g == nullptr)
        return AVIERR_BADHANDLE;
    sws_freeContext(g->sws);
    avcodec_free_context(&g->decoder);
    av_packet_free(&g->packet);
    av_frame_free(&g->held);
    av_frame_free(&g->ahead);
    stream_unref(g->s);
    delete g;
    return AVIERR_OK;
}
