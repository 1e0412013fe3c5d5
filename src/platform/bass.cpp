// The calls and the mixer of the sound layer; a channel's decoding thread is
// in bass_channel.cpp, FFmpeg in bass_decode.cpp, the SDL device in bass_output.cpp.
#include "platform/bass.h"

#include "platform/bass_channel.h"
#include "platform/bass_decode.h"
#include "platform/bass_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

// One lock guards everything below; the device callback takes it per block.
std::mutex lock;
std::vector<std::unique_ptr<bass_channel>> channels;
bool up = false;          // between BASS_Init and BASS_Free
bool want_silent = false; // bass_set_silent: no device at the next init, mute a running one
bass_sink sink = nullptr;
void* sink_user = nullptr;
uint32_t next_handle = 1;
uint32_t next_sync = 1;

// Read by the caller's thread only.
std::string last_error;

uint32_t take_handle(uint32_t& counter)
{
    uint32_t h = counter++;
    if (counter == 0)
        counter = 1; // 0 stays the failure value
    return h;
}

bass_channel* find(uint32_t handle)
{
    if (!handle)
        return nullptr;
    for (auto& c : channels)
        if (c->handle == handle)
            return c.get();
    return nullptr;
}

// Played to the end of a completely decoded sound.
bool at_end(const bass_channel& c)
{
    return c.complete.load(std::memory_order_acquire)
           && c.pos >= c.ready.load(std::memory_order_acquire);
}

// Finds a channel and waits, without the lock, until `frames` are decoded.
// Only the caller's thread frees channels, so the pointer stays good.
bass_channel* find_decoded(uint32_t handle, uint64_t frames)
{
    bass_channel* c;
    {
        std::lock_guard<std::mutex> guard(lock);
        c = find(handle);
    }
    if (c)
        bass_channel_wait(*c, frames);
    return c;
}

bool fail(const std::string& why)
{
    last_error = why;
    return false;
}

struct fired_sync {
    bass_sync_proc proc;
    uint32_t sync, channel, user;
};
constexpr int MAX_FIRED = 16;

// Frames the mixer sums at a time (int32 so that several channels cannot wrap).
constexpr uint32_t MIX_CHUNK = 1024;

// Adds what channel `c` plays in the next `n` frames to `sum` and moves it on.
// The sink that may wait (the pump) waits for the decoder to catch up; the
// device never waits: a channel whose decoder lags is silent for the rest of
// the block and resumes where it was.
int play_channel(bass_channel& c, int32_t* sum, uint32_t n, bool may_wait, fired_sync* fired,
                 int fired_count)
{
    uint32_t at = 0;
    while (c.playing && at < n) {
        bool complete = c.complete.load(std::memory_order_acquire);
        uint64_t ready = c.ready.load(std::memory_order_acquire);
        if (c.pos < ready) {
            uint64_t run;
            const int16_t* src = bass_channel_at(c, c.pos, run);
            uint32_t take = static_cast<uint32_t>(std::min<uint64_t>({run, ready - c.pos, n - at}));
            int32_t* dst = sum + at * BASS_CHANNELS;
            for (uint32_t i = 0; i < take * BASS_CHANNELS; ++i)
                dst[i] += src[i];
            at += take;
            c.pos += take;
        } else if (complete) {
            // At the end: the end syncs fire, then the channel wraps or stops.
            for (const bass_sync_entry& s : c.syncs) {
                if (s.type != BASS_SYNC_END)
                    continue;
                ++c.sync_count;
                if (s.proc && fired_count < MAX_FIRED)
                    fired[fired_count++] = {s.proc, s.handle, c.handle, s.user};
            }
            if (c.loop)
                c.pos = 0;
            else
                c.playing = false;
        } else if (may_wait) {
            bass_channel_wait(c, c.pos + 1);
        } else {
            break;
        }
    }
    return fired_count;
}

// Mixes `frames` frames of every playing channel into `out`. Callers hold the
// lock. Syncs that fired are returned for calling unlocked.
int mix_locked(int16_t* out, uint32_t frames, bool may_wait, fired_sync* fired)
{
    int fired_count = 0;
    int32_t sum[MIX_CHUNK * BASS_CHANNELS];
    for (uint32_t done = 0; done < frames;) {
        uint32_t n = std::min(MIX_CHUNK, frames - done);
        std::fill(sum, sum + n * BASS_CHANNELS, 0);
        for (auto& c : channels)
            fired_count = play_channel(*c, sum, n, may_wait, fired, fired_count);
        int16_t* o = out + done * BASS_CHANNELS;
        if (want_silent) {
            std::fill(o, o + n * BASS_CHANNELS, int16_t(0));
        } else {
            for (uint32_t i = 0; i < n * BASS_CHANNELS; ++i)
                o[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        }
        done += n;
    }
    if (sink)
        sink(out, frames, sink_user);
    return fired_count;
}

void mix_blocks(int16_t* out, uint32_t frames, bool may_wait)
{
    fired_sync fired[MAX_FIRED];
    int count;
    {
        std::lock_guard<std::mutex> guard(lock);
        count = mix_locked(out, frames, may_wait, fired);
    }
    for (int i = 0; i < count; ++i)
        fired[i].proc(fired[i].sync, fired[i].channel, 0, fired[i].user);
}

// The device's callback.
void mix(int16_t* out, uint32_t frames) { mix_blocks(out, frames, false); }

// Reads `length` bytes (0 = to the end) from `offset` of a file.
bool read_range(const char* path, uint32_t offset, uint32_t length, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return fail("cannot open the file");
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    if (size < 0 || static_cast<uint64_t>(offset) > static_cast<uint64_t>(size)) {
        std::fclose(f);
        return fail("offset past the end of the file");
    }
    uint64_t want = length ? length : static_cast<uint64_t>(size) - offset;
    want = std::min<uint64_t>(want, static_cast<uint64_t>(size) - offset);
    bytes.resize(want);
    ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0
         && std::fread(bytes.data(), 1, want, f) == want;
    std::fclose(f);
    return ok || fail("cannot read the file");
}

uint32_t load(bool mem, const void* file, uint32_t offset, uint32_t length, uint32_t flags,
              bool module)
{
    if (!up)
        return fail("the sound layer is not initialised"), 0;
    if (!file)
        return fail("no file"), 0;
    bass_source source;
    std::vector<uint8_t> bytes;
    if (mem) {
        if (!length)
            return fail("empty memory block"), 0;
        source.data = static_cast<const uint8_t*>(file) + offset;
        source.size = length;
    } else if (offset == 0 && length == 0) {
        source.path = static_cast<const char*>(file);
    } else {
        if (!read_range(static_cast<const char*>(file), offset, length, bytes))
            return 0;
        source.data = bytes.data();
        source.size = bytes.size();
    }
    auto c = std::make_unique<bass_channel>();
    if (source.data) {
        // The decoder reads on its own thread: it keeps its own copy.
        if (bytes.empty())
            bytes.assign(source.data, source.data + source.size);
        c->bytes = std::move(bytes);
        source.data = c->bytes.data();
    }
    std::string why;
    if (!bass_channel_open(*c, source, module, why))
        return fail(why), 0;
    c->module = module;
    c->flags = flags;
    c->loop = (flags & BASS_LOOP) != 0;
    std::lock_guard<std::mutex> guard(lock);
    c->handle = take_handle(next_handle);
    channels.push_back(std::move(c));
    last_error.clear();
    return channels.back()->handle;
}

} // namespace

uint32_t BASS_GetVersion() { return BASS_VERSION_1_5; }

bool BASS_Init(int device, uint32_t, uint32_t, void*)
{
    if (up)
        return true;
    // A process that exits with music playing (a start-up loader, a report
    // that cannot be written) stops the device and the decoders before the
    // layer's own state is destroyed.
    static bool exit_hook = std::atexit([] { BASS_Free(); }) == 0;
    (void)exit_hook;
    {
        std::lock_guard<std::mutex> guard(lock);
        up = true;
    }
    last_error.clear();
    if (device == BASS_DEVICE_NONE || want_silent)
        return true;
    if (device != BASS_DEVICE_DEFAULT && device != 1)
        return fail("no such output device");
    const char* why = "";
    if (!bass_output_open(mix, &why))
        return fail(why); // up all the same, on the silent sink
    return true;
}

bool BASS_Start()
{
    if (!up)
        return fail("the sound layer is not initialised");
    bass_output_start();
    return true;
}

uint32_t BASS_MusicLoad(bool mem, const void* file, uint32_t offset, uint32_t length,
                        uint32_t flags)
{
    return load(mem, file, offset, length, flags, true);
}

uint32_t BASS_StreamCreateFile(bool mem, const void* file, uint32_t offset, uint32_t length,
                               uint32_t flags)
{
    return load(mem, file, offset, length, flags, false);
}

uint32_t BASS_ChannelSetSync(uint32_t handle, uint32_t type, uint64_t, bass_sync_proc proc,
                             uint32_t user)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    if (!c)
        return fail("bad channel handle"), 0;
    if (type != BASS_SYNC_END)
        return fail("unknown sync type"), 0;
    uint32_t h = take_handle(next_sync);
    c->syncs.push_back({h, type, proc, user});
    return h;
}

bool BASS_MusicPlay(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    if (!c || !c->module)
        return fail("bad module handle");
    if (at_end(*c))
        c->pos = 0;
    c->playing = true;
    return true;
}

bool BASS_StreamPlay(uint32_t handle, bool flush, uint32_t flags)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    if (!c || c->module)
        return fail("bad stream handle");
    if (flush || at_end(*c))
        c->pos = 0;
    c->loop = ((flags | c->flags) & BASS_LOOP) != 0;
    c->playing = true;
    return true;
}

void BASS_Free()
{
    // Closing the device first waits for a running callback, so the channels
    // can go without the mixer seeing them half freed.
    bass_output_close();
    std::vector<std::unique_ptr<bass_channel>> gone;
    {
        std::lock_guard<std::mutex> guard(lock);
        gone.swap(channels);
        up = false;
    }
}

const char* bass_error() { return last_error.c_str(); }

bool bass_decode_file(const char* path, bool module, bass_pcm& out)
{
    if (!path)
        return fail("no file");
    std::string why;
    if (!bass_decode(bass_source{path, nullptr, 0}, module, out, why))
        return fail(why);
    last_error.clear();
    return true;
}

void bass_set_silent(bool silent)
{
    std::lock_guard<std::mutex> guard(lock);
    want_silent = silent;
}

bool bass_silent()
{
    std::lock_guard<std::mutex> guard(lock);
    return want_silent || !bass_output_is_open();
}

bool bass_channel_seek(uint32_t handle, double seconds)
{
    if (!(seconds >= 0)) // also refuses NaN
        return fail("negative position");
    double frame = std::floor(seconds * BASS_RATE);
    uint64_t to = frame < double(BASS_MAX_FRAMES) ? static_cast<uint64_t>(frame) : BASS_MAX_FRAMES;
    // Waits for the decoder to reach the place (a fraction of a second at most).
    bass_channel* c = find_decoded(handle, to);
    if (!c)
        return fail("bad channel handle");
    std::lock_guard<std::mutex> guard(lock);
    c->pos = std::min(to, c->ready.load(std::memory_order_acquire));
    return true;
}

uint64_t bass_channel_position(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    return c ? c->pos : 0;
}

uint64_t bass_channel_length(uint32_t handle)
{
    bass_channel* c = find_decoded(handle, BASS_MAX_FRAMES);
    return c ? c->ready.load(std::memory_order_acquire) : 0;
}

bool bass_channel_pause(uint32_t handle, bool paused)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    if (!c)
        return fail("bad channel handle");
    c->playing = !paused && !at_end(*c);
    return true;
}

bool bass_channel_playing(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    return c && c->playing;
}

uint32_t bass_channel_sync_count(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(lock);
    bass_channel* c = find(handle);
    return c ? c->sync_count : 0;
}

void bass_set_test_sink(bass_sink s, void* user)
{
    std::lock_guard<std::mutex> guard(lock);
    sink = s;
    sink_user = user;
}

bool bass_pump(int16_t* out, uint32_t frames)
{
    if (!up || bass_output_is_open())
        return false;
    std::vector<int16_t> scratch;
    if (!out) {
        scratch.resize(static_cast<size_t>(frames) * BASS_CHANNELS);
        out = scratch.data();
    }
    mix_blocks(out, frames, true);
    return true;
}
