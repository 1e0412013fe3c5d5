/*
 * Makes small audio files for tests in two ways. The tone and noise writers share one encoder
 * path: it opens an encoder and a muxer, fills frames with computed samples, encodes them one by
 * one, then flushes the encoder and writes the trailer. The module writer uses no FFmpeg and
 * assembles the bytes in memory before saving them. Samples depend only on frame index, channel
 * and, for tones, the rate, so a test can compute again what went in.
 */
#include "support/audio_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Owns the FFmpeg objects of one file, so each early return in write_signal_file releases whatever
// exists by then. The free calls accept null pointers, which covers a half-built state.
struct encoder_state {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~encoder_state()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (out) {
            // Freeing the format context does not close its output, so pb is closed first, while
            // the context still holds it.
            if (out->pb)
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

// Always returns false, so a caller can record the reason and leave in one statement; a null `why`
// drops the text.
bool fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Sends one frame (null flushes) and writes every packet it yields.
bool encode(encoder_state& s, AVStream* stream, const AVFrame* frame)
{
    if (avcodec_send_frame(s.codec, frame) < 0)
        return false;
    for (;;) {
        int err = avcodec_receive_packet(s.codec, s.packet);
        // Both codes mean success: EAGAIN says the encoder needs another frame first, EOF that a
        // flushed encoder has nothing left.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0)
            return false;
        // The encoder counts in its own time base, but the muxer may have replaced the stream's
        // when the header was written, so the timestamps are converted here.
        av_packet_rescale_ts(s.packet, s.codec->time_base, stream->time_base);
        s.packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        if (av_interleaved_write_frame(s.out, s.packet) < 0)
            return false;
    }
}

// One sample of channel `c` at frame `n`, in [-0.5, 0.5].
float tone(int64_t n, int c, int rate)
{
    double hz = c == 0 ? 440.0 : 660.0;
    return static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(n) / rate));
}

void fill_frame(AVFrame* f, int64_t first, int rate, int channels, bool noise)
{
    auto fmt = static_cast<AVSampleFormat>(f->format);
    bool planar = av_sample_fmt_is_planar(fmt);
    for (int i = 0; i < f->nb_samples; ++i)
        for (int c = 0; c < channels; ++c) {
            float v = noise ? fixture_noise(first + i, c) : tone(first + i, c, rate);
            int plane = planar ? c : 0;
            // Planar formats keep one plane per channel, packed ones interleave in plane 0. Sample
            // 3 of channel 1 in stereo is data[1][3] when planar and data[0][7] when packed.
            int at = planar ? i : i * channels + c;
            switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[plane])[at] = v; break;
            case AV_SAMPLE_FMT_S16:
                // The cast truncates toward zero: 0.5 becomes 16383.
                reinterpret_cast<int16_t*>(f->data[plane])[at] = static_cast<int16_t>(v * 32767);
                break;
            case AV_SAMPLE_FMT_S32:
                reinterpret_cast<int32_t*>(f->data[plane])[at] =
                    static_cast<int32_t>(v * 2147483647.0);
                break;
            default: break;
            }
        }
}


bool write_signal_file(const std::string& path, const char* encoder, int rate, int channels, double seconds,
                       bool noise, std::string* why)
{
    encoder_state s;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    if (!codec)
        return fail(why, std::string("no encoder ") + encoder);
    // With no format given, the muxer is chosen from the path's extension.
    if (avformat_alloc_output_context2(&s.out, nullptr, nullptr, path.c_str()) < 0)
        return fail(why, "no muxer for " + path);
    AVStream* stream = avformat_new_stream(s.out, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!stream || !s.codec)
        return fail(why, "out of memory");
    s.codec->sample_rate = rate;
    av_channel_layout_default(&s.codec->ch_layout, channels);
    // Takes the encoder's first listed sample format; fill_frame must have a case for it, as its
    // default writes nothing.
    s.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    s.codec->bit_rate = 128000;
    // One tick is one sample, so a frame's pts is simply the index of its first sample.
    s.codec->time_base = {1, rate};
    // Has to be set before avcodec_open2, because the encoder decides there where its headers go.
    if (s.out->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, codec, nullptr) < 0)
        return fail(why, std::string("cannot open encoder ") + encoder);
    // Copied after opening, when the encoder has filled in its final parameters and any header
    // data the muxer needs.
    avcodec_parameters_from_context(stream->codecpar, s.codec);
    stream->time_base = {1, rate};
    if (avio_open(&s.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail(why, "cannot write " + path);
    if (avformat_write_header(s.out, nullptr) < 0)
        return fail(why, "cannot write the header");

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    // A frame_size of 0 means the encoder sets no fixed size, so 1024 is used.
    const int frame_size = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
    const int64_t total = static_cast<int64_t>(seconds * rate);
    // The last frame may be short: 1 s at 8000 Hz in frames of 1024 gives seven full frames and
    // one of 832.
    for (int64_t at = 0; at < total; at += frame_size) {
        // Drops the previous buffers, which the encoder may still reference, and resets the
        // fields; that is why format, rate and layout are set again before each allocation.
        av_frame_unref(s.frame);
        s.frame->nb_samples = static_cast<int>(std::min<int64_t>(frame_size, total - at));
        s.frame->format = s.codec->sample_fmt;
        s.frame->sample_rate = rate;
        av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
        if (av_frame_get_buffer(s.frame, 0) < 0)
            return fail(why, "out of memory");
        fill_frame(s.frame, at, rate, channels, noise);
        s.frame->pts = at;
        if (!encode(s, stream, s.frame))
            return fail(why, "encoding failed");
    }
    // The null frame brings out packets the encoder was holding back, and they must be written
    // before the trailer.
    if (!encode(s, stream, nullptr) || av_write_trailer(s.out) < 0)
        return fail(why, "cannot finish the file");
    return true;
}

} // namespace

float fixture_noise(int64_t n, int c)
{
    // A 64-bit mix of (n, c): no two stretches of the signal alike.
    uint64_t x = static_cast<uint64_t>(n) * 2 + static_cast<uint64_t>(c) + 0x9E3779B97F4A7C15ull;
    // The shifts and multiplications spread each input bit over the word, so neighbouring frames
    // get unrelated values.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 24 bits give a value in [0, 1), then shifted and halved to [-0.25, 0.25). A float's
    // 24-bit significand holds each result exactly.
    return static_cast<float>(static_cast<double>(x >> 40) / static_cast<double>(1 << 24) - 0.5) * 0.5f;
}

bool write_tone_file(const std::string& path, const char* encoder, int rate, int channels, double seconds,
                     std::string* why)
{
    return write_signal_file(path, encoder, rate, channels, seconds, false, why);
}

bool write_noise_file(const std::string& path, const char* encoder, int rate, int channels, double seconds,
                      std::string* why)
{
    return write_signal_file(path, encoder, rate, channels, seconds, true, why);
}

// Sections follow one another without padding: title 20, headers 930, order data 130, tag 4,
// pattern 1024 and sample 64 bytes, 2172 in all.
bool write_test_mod(const std::string& path)
{
    std::vector<uint8_t> mod;
    mod.reserve(4096);
    // Module words are big-endian: 428 is stored as 1, 172.
    auto put16 = [&](unsigned v) {
        mod.push_back(static_cast<uint8_t>(v >> 8));
        mod.push_back(static_cast<uint8_t>(v));
    };
    // 20-byte title.
    const char title[20] = "velmar test";
    // The array's unused tail is zero, which pads the title to its fixed 20 bytes.
    mod.insert(mod.end(), title, title + 20);
    // 31 sample headers of 30 bytes: name 22, length in words, finetune,
    // volume, loop start and loop length in words (1 = no loop).
    const unsigned sample_words = 32;
    for (int i = 0; i < 31; ++i) {
        char name[22] = {};
        if (i == 0)
            std::strcpy(name, "square");
        mod.insert(mod.end(), name, name + 22);
        put16(i == 0 ? sample_words : 0);
        mod.push_back(0);                  // finetune
        mod.push_back(i == 0 ? 64 : 0);    // volume
        put16(0);                          // loop start
        put16(i == 0 ? sample_words : 1); // the square loops over itself
    }
    mod.push_back(1);   // song length: one order
    mod.push_back(127); // restart byte
    for (int i = 0; i < 128; ++i)
        mod.push_back(0); // the order table plays pattern 0
    mod.insert(mod.end(), {'M', '.', 'K', '.'});
    // One pattern: 64 rows of 4 channels of 4 bytes. Row 0, channel 0 strikes
    // sample 1 at period 428 (C-2); every other cell is empty.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const unsigned period = 428, sample = 1;
    // The sample number is split across bytes 0 and 2, around the 12-bit period. Sample 1 at
    // period 428 (0x1AC) gives 01 AC 10, and the fourth byte stays 0 for no effect.
    pattern[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
    pattern[1] = static_cast<uint8_t>(period & 0xFF);
    pattern[2] = static_cast<uint8_t>((sample & 0x0F) << 4);
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    // Sample data: signed 8-bit square wave.
    for (unsigned i = 0; i < sample_words * 2; ++i)
        mod.push_back(static_cast<uint8_t>(i < sample_words ? 100 : -100));
    return write_bytes(path, mod);
}

// The process id keeps suites running in parallel apart. The returned path ends in a slash, so
// file names can be appended directly.
std::string make_temp_dir(const std::string& name)
{
    std::string dir = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    return dir;
}
