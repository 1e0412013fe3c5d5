#include "platform/bass_decode.h"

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

class pcm_writer {
public:
    pcm_writer(bass_pcm& out) : out_(out) {}

    // Converts one decoded frame (or, with frame null, drains the resampler).
    bool put(decode_state& s, const AVFrame* frame, std::string& why)
    {
        if (frame && !s.resampler && !open(s, frame, why))
            return false;
        if (!s.resampler)
            return true;
        int in_count = frame ? frame->nb_samples : 0;
        int room = swr_get_out_samples(s.resampler, in_count);
        if (room <= 0)
            return true;
        if (out_.frames() + static_cast<uint64_t>(room) > BASS_MAX_FRAMES) {
            why = "longer than 30 minutes";
            return false;
        }
        size_t old = out_.samples.size();
        out_.samples.resize(old + static_cast<size_t>(room) * BASS_CHANNELS);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out_.samples.data() + old);
        int got = swr_convert(s.resampler, &dst, room,
                              frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                              in_count);
        if (got < 0) {
            out_.samples.resize(old);
            why = "cannot resample: " + av_reason(got);
            return false;
        }
        out_.samples.resize(old + static_cast<size_t>(got) * BASS_CHANNELS);
        return true;
    }

private:
    // The resampler is set up from the first decoded frame: its layout, rate and
    // sample format are the ones that count (stream headers may leave them open).
    bool open(decode_state& s, const AVFrame* frame, std::string& why)
    {
        AVChannelLayout in{};
        if (frame->ch_layout.nb_channels <= 0) {
            why = "audio without channels";
            return false;
        }
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        int err = swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, BASS_RATE, &in,
                                      static_cast<AVSampleFormat>(frame->format),
                                      frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (err >= 0)
            err = swr_init(s.resampler);
        if (err < 0 || frame->sample_rate <= 0) {
            swr_free(&s.resampler);
            why = "unsupported sample layout";
            return false;
        }
        return true;
    }

    bass_pcm& out_;
};

// Sends one packet (null: end of stream) and converts every frame it yields.
// A packet the codec rejects is skipped: damaged data in the middle of a file
// costs that packet only.
bool decode_packet(decode_state& s, const AVPacket* packet, pcm_writer& writer, std::string& why)
{
    int err = avcodec_send_packet(s.codec, packet);
    if (err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_EOF)
        return true;
    for (;;) {
        err = avcodec_receive_frame(s.codec, s.frame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0)
            return true; // a broken frame: go on with the next packet
        bool ok = writer.put(s, s.frame, why);
        av_frame_unref(s.frame);
        if (!ok)
            return false;
    }
}

} // namespace

bool bass_decode(const bass_source& source, bool module, bass_pcm& out, std::string& why)
{
    quiet_ffmpeg();
    out.samples.clear();
    decode_state s;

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

    s.format = avformat_alloc_context();
    if (!s.format) {
        av_dict_free(&options);
        why = "out of memory";
        return false;
    }
    const char* url = source.path;
    if (!source.path) {
        s.reader = {source.data, source.size, 0};
        auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_SIZE));
        s.io = buffer ? avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, &s.reader, memory_read,
                                           nullptr, memory_seek)
                      : nullptr;
        if (!s.io) {
            av_free(buffer);
            av_dict_free(&options);
            why = "out of memory";
            return false;
        }
        s.format->pb = s.io;
        s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
        url = "";
    }
    int err = avformat_open_input(&s.format, url, forced, &options);
    av_dict_free(&options);
    if (err < 0) {
        // avformat_open_input frees the context on failure.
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
    err = avformat_find_stream_info(s.format, nullptr);
    if (err < 0) {
        why = "cannot read the stream: " + av_reason(err);
        return false;
    }
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        why = index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio" : "no audio stream";
        return false;
    }
    s.codec = avcodec_alloc_context3(codec);
    if (!s.codec || avcodec_parameters_to_context(s.codec, s.format->streams[index]->codecpar) < 0
        || avcodec_open2(s.codec, codec, nullptr) < 0) {
        why = std::string("cannot open the ") + codec->name + " decoder";
        return false;
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame) {
        why = "out of memory";
        return false;
    }

    // Reserve the whole sound up front when the container knows its length.
    if (s.format->duration > 0) {
        double seconds = static_cast<double>(s.format->duration) / AV_TIME_BASE;
        double frames = std::min(seconds * BASS_RATE + BASS_RATE, double(BASS_MAX_FRAMES));
        out.samples.reserve(static_cast<size_t>(frames) * BASS_CHANNELS);
    }

    pcm_writer writer(out);
    while ((err = av_read_frame(s.format, s.packet)) >= 0) {
        bool ok = s.packet->stream_index != index || decode_packet(s, s.packet, writer, why);
        av_packet_unref(s.packet);
        if (!ok) {
            out.samples.clear();
            return false;
        }
    }
    // End of input (or a read error part-way, as in a truncated file): drain
    // the decoder and the resampler and keep what was decoded.
    if (!decode_packet(s, nullptr, writer, why) || !writer.put(s, nullptr, why)) {
        out.samples.clear();
        return false;
    }
    if (out.frames() == 0) {
        why = err == AVERROR_EOF ? "no audio in the file" : "cannot read: " + av_reason(err);
        return false;
    }
    return true;
}
