#include "platform/bass_decode.h"

#include "loaders/input_limits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int IO_BUFFER_SIZE = 32768;

std::string av_reason(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

// Reads an in-memory file for libavformat.
struct memory_reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int memory_read(void* opaque, uint8_t* buf, int want)
{
    auto* r = static_cast<memory_reader*>(opaque);
    if (r->pos >= r->size)
        return AVERROR_EOF;
    size_t n = std::min(static_cast<size_t>(want), r->size - r->pos);
    std::memcpy(buf, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

int64_t memory_seek(void* opaque, int64_t offset, int whence)
{
    auto* r = static_cast<memory_reader*>(opaque);
    int64_t base;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return static_cast<int64_t>(r->size);
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(r->pos); break;
    case SEEK_END: base = static_cast<int64_t>(r->size); break;
    default: return AVERROR(EINVAL);
    }
    int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(r->size))
        return AVERROR(EINVAL);
    r->pos = static_cast<size_t>(to);
    return to;
}

// Everything one decode owns, released in the right order whatever the exit.
struct decode_state {
    memory_reader reader{};
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~decode_state()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

// The decoder turns FFmpeg's own chatter off: every failure reaches the user as
// one line naming the file and the reason, made by the caller.
void quiet_ffmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

// One open file: the demuxer, the codec, the resampler and where they stand.
struct bass_decoder : decode_state {
    int stream = -1;
    uint64_t total = 0;  // frames handed out so far
    bool flushed = false; // the end of input was sent to the codec
    // The input the resampler is set up for: a frame that differs in any of
    // these (a stream may switch from stereo to mono or change its rate from
    // one frame to the next) gets a resampler of its own.
    AVChannelLayout in_layout{};
    int in_rate = 0;
    int in_format = -1;

    ~bass_decoder() { av_channel_layout_uninit(&in_layout); }
};

namespace {

// Why a stated sample rate cannot be decoded, or empty.
std::string rate_fault(int rate)
{
    if (rate > LIMIT_SAMPLE_RATE)
        return "sample rate of " + std::to_string(rate) + " Hz is over the limit of "
               + std::to_string(LIMIT_SAMPLE_RATE) + " Hz";
    return {};
}

bool same_input(const bass_decoder& d, const AVFrame* frame)
{
    return d.resampler && frame->sample_rate == d.in_rate && frame->format == d.in_format
           && av_channel_layout_compare(&frame->ch_layout, &d.in_layout) == 0;
}

// Sets the resampler up for the frame's layout, rate and sample format (the
// frames are what counts: stream headers may leave them open).
bool open_resampler(bass_decoder& d, const AVFrame* frame, std::string& why)
{
    swr_free(&d.resampler);
    if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0) {
        why = "audio without channels or rate";
        return false;
    }
    why = rate_fault(frame->sample_rate);
    if (!why.empty())
        return false;
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &frame->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int err = swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, BASS_RATE, &in,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                  0, nullptr);
    av_channel_layout_uninit(&in);
    if (err >= 0)
        err = swr_init(d.resampler);
    av_channel_layout_uninit(&d.in_layout);
    if (err >= 0)
        err = av_channel_layout_copy(&d.in_layout, &frame->ch_layout);
    if (err < 0) {
        swr_free(&d.resampler);
        why = "unsupported sample layout";
        return false;
    }
    d.in_rate = frame->sample_rate;
    d.in_format = frame->format;
    return true;
}

// Runs one frame (or, with frame null, the resampler's held tail) through the
// resampler onto `out`.
bool resample(bass_decoder& d, const AVFrame* frame, std::vector<int16_t>& out, std::string& why)
{
    if (!d.resampler)
        return true;
    int in_count = frame ? frame->nb_samples : 0;
    int room = swr_get_out_samples(d.resampler, in_count);
    if (room <= 0)
        return true;
    if (d.total + static_cast<uint64_t>(room) > BASS_MAX_FRAMES) {
        why = "longer than the limit of " + std::to_string(LIMIT_SOUND_SECONDS / 60) + " minutes";
        return false;
    }
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(room) * BASS_CHANNELS);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + old);
    int got = swr_convert(d.resampler, &dst, room,
                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                          in_count);
    if (got < 0) {
        out.resize(old);
        why = "cannot resample: " + av_reason(got);
        return false;
    }
    out.resize(old + static_cast<size_t>(got) * BASS_CHANNELS);
    d.total += static_cast<uint64_t>(got);
    return true;
}

// Converts one decoded frame (or, with frame null, drains the resampler) onto
// `out`. A frame whose input differs from the last one first drains the old
// resampler, so no sample is lost at the change.
bool convert(bass_decoder& d, const AVFrame* frame, std::vector<int16_t>& out, std::string& why)
{
    if (frame && !same_input(d, frame)
        && (!resample(d, nullptr, out, why) || !open_resampler(d, frame, why)))
        return false;
    return resample(d, frame, out, why);
}

// Sends one packet (null: end of stream) and converts every frame it yields.
// A packet the codec rejects is skipped: damaged data in the middle of a file
// costs that packet only.
bool decode_packet(bass_decoder& d, const AVPacket* packet, std::vector<int16_t>& out,
                   std::string& why)
{
    int err = avcodec_send_packet(d.codec, packet);
    if (err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_EOF)
        return true;
    for (;;) {
        err = avcodec_receive_frame(d.codec, d.frame);
        if (err < 0)
            return true; // drained (EAGAIN, EOF) or a broken frame: go on
        bool ok = convert(d, d.frame, out, why);
        av_frame_unref(d.frame);
        if (!ok)
            return false;
    }
}

bool open_input(bass_decoder& d, const bass_source& source, bool module, std::string& why)
{
    const AVInputFormat* forced = nullptr;
    AVDictionary* options = nullptr;
    if (module) {
        forced = av_find_input_format("libopenmpt");
        if (!forced) {
            why = "this FFmpeg has no tracker-module reader (libopenmpt)";
            return false;
        }
        // libopenmpt renders at the rate asked for: no resampling needed.
        av_dict_set(&options, "sample_rate", "44100", 0);
    }
    d.format = avformat_alloc_context();
    if (!d.format) {
        av_dict_free(&options);
        why = "out of memory";
        return false;
    }
    const char* url = source.path;
    if (!source.path) {
        d.reader = {source.data, source.size, 0};
        auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_SIZE));
        d.io = buffer ? avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, &d.reader, memory_read,
                                           nullptr, memory_seek)
                      : nullptr;
        if (!d.io) {
            av_free(buffer);
            av_dict_free(&options);
            why = "out of memory";
            return false;
        }
        d.format->pb = d.io;
        d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
        url = "";
    }
    int err = avformat_open_input(&d.format, url, forced, &options);
    av_dict_free(&options);
    if (err < 0) {
        // avformat_open_input has freed the context.
        bool unreadable = err == AVERROR(ENOENT) || err == AVERROR(EACCES)
                          || err == AVERROR(EISDIR) || err == AVERROR(EIO);
        if (unreadable)
            why = "cannot open: " + av_reason(err);
        else if (err == AVERROR_EOF)
            why = "the file ends too early";
        else if (module)
            why = "not a tracker module";
        else
            why = "not an audio file (" + av_reason(err) + ")";
        return false;
    }
    err = avformat_find_stream_info(d.format, nullptr);
    if (err < 0) {
        why = "cannot read the stream: " + av_reason(err);
        return false;
    }
    return true;
}

bool open_codec(bass_decoder& d, std::string& why)
{
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec) {
        why = d.stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio" : "no audio stream";
        return false;
    }
    why = rate_fault(d.format->streams[d.stream]->codecpar->sample_rate);
    if (!why.empty())
        return false;
    d.codec = avcodec_alloc_context3(codec);
    if (!d.codec
        || avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0
        || avcodec_open2(d.codec, codec, nullptr) < 0) {
        why = std::string("cannot open the ") + codec->name + " decoder";
        return false;
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) {
        why = "out of memory";
        return false;
    }
    return true;
}

} // namespace

bass_decoder* bass_decoder_open(const bass_source& source, bool module, std::string& why)
{
    quiet_ffmpeg();
    auto* d = new bass_decoder;
    if (!open_input(*d, source, module, why) || !open_codec(*d, why)) {
        delete d;
        return nullptr;
    }
    return d;
}

uint64_t bass_decoder_estimate(const bass_decoder* d)
{
    if (d->format->duration <= 0)
        return 0;
    double frames = static_cast<double>(d->format->duration) / AV_TIME_BASE * BASS_RATE;
    return frames < double(BASS_MAX_FRAMES) ? static_cast<uint64_t>(frames) : BASS_MAX_FRAMES;
}

bass_decode_status bass_decoder_next(bass_decoder* d, std::vector<int16_t>& out, std::string& why)
{
    if (d->flushed)
        return BASS_DECODE_END;
    int err;
    while ((err = av_read_frame(d->format, d->packet)) >= 0) {
        bool ours = d->packet->stream_index == d->stream;
        bool ok = !ours || decode_packet(*d, d->packet, out, why);
        av_packet_unref(d->packet);
        if (!ok)
            return BASS_DECODE_FAILED;
        if (ours)
            return BASS_DECODE_MORE;
    }
    // End of input (or a read error part-way, as in a truncated file): drain
    // the decoder and the resampler; what was decoded stays.
    d->flushed = true;
    if (!decode_packet(*d, nullptr, out, why) || !convert(*d, nullptr, out, why))
        return BASS_DECODE_FAILED;
    if (d->total == 0) {
        why = err == AVERROR_EOF ? "no audio in the file" : "cannot read: " + av_reason(err);
        return BASS_DECODE_FAILED;
    }
    return BASS_DECODE_END;
}

void bass_decoder_close(bass_decoder* d) { delete d; }

bool bass_decode(const bass_source& source, bool module, bass_pcm& out, std::string& why)
{
    out.samples.clear();
    bass_decoder* d = bass_decoder_open(source, module, why);
    if (!d)
        return false;
    // A stated length is reserved up to a bound: past it the buffer grows as
    // decoding goes, so a false length costs nothing.
    const uint64_t ahead = std::min<uint64_t>(bass_decoder_estimate(d) + BASS_RATE,
                                              uint64_t{LIMIT_SOUND_RESERVE_SECONDS} * BASS_RATE);
    out.samples.reserve(ahead * BASS_CHANNELS);
    bass_decode_status status;
    while ((status = bass_decoder_next(d, out.samples, why)) == BASS_DECODE_MORE) {
    }
    bass_decoder_close(d);
    if (status == BASS_DECODE_FAILED) {
        out.samples.clear();
        return false;
    }
    return true;
}
