/*
 * Decodes a channel's sound in two stages: the opening call decodes the first part itself, then a
 * worker takes over the decoder and appends the rest. Both stages publish through the same atomic
 * frame count and end by closing the decoder and marking the sound complete. Waiters sleep on a
 * condition variable until either changes.
 */
#include "platform/bass_channel.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends decoded frames to the blocks and publishes them. Decoder side only.
void append(bass_channel& c, const std::vector<int16_t>& samples)
{
    uint64_t at = c.ready.load(std::memory_order_relaxed);
    uint64_t frames = samples.size() / BASS_CHANNELS;
    const int16_t* src = samples.data();
    while (frames > 0) {
        uint64_t block = at / BASS_BLOCK_FRAMES, inside = at % BASS_BLOCK_FRAMES;
        if (block >= BASS_MAX_BLOCKS)
            break; // cannot happen: the decoder stops at BASS_MAX_FRAMES
        if (!c.blocks[block])
            c.blocks[block].reset(new int16_t[size_t(BASS_BLOCK_FRAMES) * BASS_CHANNELS]);
        // Splits at block borders: with at = 65000 and 1000 frames, 536 fill block 0 and the other
        // 464 start block 1.
        uint64_t n = std::min<uint64_t>(frames, BASS_BLOCK_FRAMES - inside);
        std::memcpy(c.blocks[block].get() + inside * BASS_CHANNELS, src,
                    n * BASS_CHANNELS * sizeof(int16_t));
        src += n * BASS_CHANNELS;
        frames -= n;
        at += n;
    }
    // The empty lock that follows keeps a waiter from testing the old count and then sleeping
    // through the notify.
    c.ready.store(at, std::memory_order_release);
    { std::lock_guard<std::mutex> guard(c.progress_lock); }
    c.progress.notify_all();
}

void finish(bass_channel& c)
{
    bass_decoder_close(c.decoder);
    c.decoder = nullptr;
    {
        std::lock_guard<std::mutex> guard(c.progress_lock);
        c.complete.store(true, std::memory_order_release);
    }
    c.progress.notify_all();
}

// The decoding thread: the rest of the file, packet by packet. A failure part
// way keeps what was decoded (the sound just ends there).
void decode_rest(bass_channel* c)
{
    std::vector<int16_t> samples;
    std::string why;
    while (!c->cancel.load(std::memory_order_relaxed)) {
        samples.clear();
        bass_decode_status status = bass_decoder_next(c->decoder, samples, why);
        // Appended before the status is tested, since the call that reports the end can also
        // deliver the drained tail.
        if (!samples.empty())
            append(*c, samples);
        if (status != BASS_DECODE_MORE)
            break;
    }
    finish(*c);
}

} // namespace

bass_channel::~bass_channel()
{
    // The flag is read between packets, so the join waits for the current one; only then may the
    // decoder be closed, which is null if finish() ran.
    cancel = true;
    if (worker.joinable())
        worker.join();
    bass_decoder_close(decoder);
}

bool bass_channel_open(bass_channel& c, const bass_source& source, bool module, std::string& why)
{
    c.decoder = bass_decoder_open(source, module, why);
    if (!c.decoder)
        return false;
    std::vector<int16_t> samples;
    bass_decode_status status = BASS_DECODE_MORE;
    while (status == BASS_DECODE_MORE && c.ready.load() < BASS_PRIME_FRAMES) {
        samples.clear();
        status = bass_decoder_next(c.decoder, samples, why);
        if (status == BASS_DECODE_FAILED)
            return false; // nothing usable: the load fails
        append(c, samples);
    }
    // A sound that ends while priming is complete on return and needs no thread.
    if (status == BASS_DECODE_END)
        finish(c);
    else
        c.worker = std::thread(decode_rest, &c);
    return true;
}

// May return with fewer than `frames` ready when the sound is shorter.
void bass_channel_wait(bass_channel& c, uint64_t frames)
{
    std::unique_lock<std::mutex> guard(c.progress_lock);
    c.progress.wait(guard, [&] {
        return c.complete.load(std::memory_order_acquire)
               || c.ready.load(std::memory_order_acquire) >= frames;
    });
}
