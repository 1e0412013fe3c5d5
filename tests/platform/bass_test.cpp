#include "platform/bass.h"

#include "loaders/input_limits.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string dir;

// Collects every block the mixer hands out.
struct capture {
    std::vector<int16_t> samples;
    uint64_t frames() const { return samples.size() / 2; }
};

void collect(const int16_t* samples, uint32_t frames, void* user)
{
    auto* c = static_cast<capture*>(user);
    c->samples.insert(c->samples.end(), samples, samples + frames * 2);
}

double rms(const std::vector<int16_t>& s, size_t from, size_t count, int channel)
{
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) {
        double v = s[i * 2 + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

struct end_call {
    uint32_t sync, channel, user;
    bool playing_known_false;
};
std::vector<end_call> ends;

void on_end(uint32_t sync, uint32_t channel, uint32_t, uint32_t user)
{
    // Calling back into the layer here would deadlock if the lock were held.
    ends.push_back({sync, channel, user, !bass_channel_playing(channel)});
}

// Pumps the silent sink until the channel stops (or `limit` frames went by).
void pump_until_stopped(uint32_t handle, uint64_t limit)
{
    for (uint64_t done = 0; bass_channel_playing(handle) && done < limit; done += 4096)
        ASSERT_TRUE(bass_pump(nullptr, 4096));
}

// Sound-layer state is process-wide: every test starts on the silent sink,
// up, with the sink observed, and ends freed.
struct BassTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        dir = make_temp_dir("bass_test");
        std::string why;
        ASSERT_TRUE(write_tone_file(dir + "tone.mp3", "libmp3lame", 48000, 1, 2.0, &why)) << why;
        ASSERT_TRUE(write_tone_file(dir + "tone.ogg", "libvorbis", 44100, 2, 1.5, &why)) << why;
        ASSERT_TRUE(write_test_mod(dir + "tiny.mod"));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    void SetUp() override
    {
        bass_set_silent(false);
        ASSERT_TRUE(BASS_Init(BASS_DEVICE_NONE, 44100, 0, nullptr));
        ASSERT_TRUE(BASS_Start());
        bass_set_test_sink(collect, &heard);
    }

    void TearDown() override
    {
        bass_set_test_sink(nullptr, nullptr);
        BASS_Free();
        bass_set_silent(false);
    }

    capture heard;
};

TEST_F(BassTest, AnswersVersionOnePointFive)
{
    EXPECT_EQ(BASS_GetVersion(), 0x00050001u);
}

// Files decode to 44 100 Hz stereo of the file's own length; a 48 kHz mono
// MP3 is resampled and spread to both sides.
struct decode_case {
    const char* file;
    bool module;
    double seconds;
    double tolerance; // codec padding, the module's closing row
};

TEST_F(BassTest, DecodesToStereoAtTheOutputRate)
{
    const decode_case cases[] = {
        {"tone.mp3", false, 2.0, 0.05},
        {"tone.ogg", false, 1.5, 0.05},
        {"tiny.mod", true, TEST_MOD_SECONDS, 0.15},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.file);
        bass_pcm pcm;
        ASSERT_TRUE(bass_decode_file((dir + c.file).c_str(), c.module, pcm)) << bass_error();
        EXPECT_NEAR(static_cast<double>(pcm.frames()) / BASS_RATE, c.seconds, c.tolerance);
        ASSERT_GT(pcm.frames(), 4410u);
        EXPECT_GT(rms(pcm.samples, 0, 4410, 0), 1000.0); // not silence
    }
    // The mono MP3's tone sits on both sides alike; the OGG's right side has its own tone.
    bass_pcm mp3, ogg;
    ASSERT_TRUE(bass_decode_file((dir + "tone.mp3").c_str(), false, mp3));
    ASSERT_TRUE(bass_decode_file((dir + "tone.ogg").c_str(), false, ogg));
    for (size_t i = 0; i < mp3.frames(); ++i)
        ASSERT_EQ(mp3.samples[i * 2], mp3.samples[i * 2 + 1]) << i;
    EXPECT_NEAR(rms(ogg.samples, 4410, 44100, 1), 0.5 * 32767 / std::sqrt(2.0), 1500.0);
}

TEST_F(BassTest, StreamPlaysItsDecodedSamplesOnceThroughTheSink)
{
    const std::string path = dir + "tone.ogg";
    uint32_t h = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u) << bass_error();
    ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, nullptr, 0), 0u);
    EXPECT_TRUE(bass_silent());

    // Nothing plays before the play call.
    ASSERT_TRUE(bass_pump(nullptr, 1000));
    EXPECT_EQ(bass_channel_position(h), 0u);
    heard.samples.clear();

    ASSERT_TRUE(BASS_StreamPlay(h, false, 0));
    pump_until_stopped(h, 10 * BASS_RATE);
    EXPECT_FALSE(bass_channel_playing(h));
    EXPECT_EQ(bass_channel_sync_count(h), 1u);

    bass_pcm expected;
    ASSERT_TRUE(bass_decode_file(path.c_str(), false, expected));
    ASSERT_GE(heard.frames(), expected.frames());
    EXPECT_EQ(bass_channel_length(h), expected.frames());
    for (size_t i = 0; i < expected.samples.size(); ++i)
        ASSERT_EQ(heard.samples[i], expected.samples[i]) << i;
    for (size_t i = expected.samples.size(); i < heard.samples.size(); ++i)
        ASSERT_EQ(heard.samples[i], 0) << "after the end " << i;
}

TEST_F(BassTest, LoopingStreamWrapsAndFiresItsEndSyncEachTime)
{
    uint32_t h = BASS_StreamCreateFile(false, (dir + "tone.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u) << bass_error();
    ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, nullptr, 0), 0u);
    // A sync with a procedure is called, unlocked, with its channel and user value.
    uint32_t sync = BASS_ChannelSetSync(h, BASS_SYNC_END, 0, on_end, 77);
    ASSERT_NE(sync, 0u);
    EXPECT_EQ(BASS_ChannelSetSync(h, 99, 0, nullptr, 0), 0u);
    ends.clear();
    ASSERT_TRUE(BASS_StreamPlay(h, false, BASS_LOOP));
    uint64_t length = bass_channel_length(h);
    for (uint64_t done = 0; done < 2 * length + 1000;) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(4096, 2 * length + 1000 - done));
        ASSERT_TRUE(bass_pump(nullptr, n));
        done += n;
    }
    EXPECT_TRUE(bass_channel_playing(h));
    EXPECT_EQ(bass_channel_position(h), 1000u);
    EXPECT_EQ(bass_channel_sync_count(h), 4u); // two syncs, two ends
    ASSERT_EQ(ends.size(), 2u);
    for (const end_call& e : ends) {
        EXPECT_EQ(e.sync, sync);
        EXPECT_EQ(e.channel, h);
        EXPECT_EQ(e.user, 77u);
        EXPECT_FALSE(e.playing_known_false); // the layer could be called from the procedure
    }
    // The second lap is the first one again.
    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(heard.samples[length * 2 + i], heard.samples[i]) << i;
}

TEST_F(BassTest, ModuleLoadsAndPlaysAsAModule)
{
    const std::string path = dir + "tiny.mod";
    uint32_t m = BASS_MusicLoad(false, path.c_str(), 0, 0, BASS_MUSIC_RAMP);
    ASSERT_NE(m, 0u) << bass_error();
    EXPECT_NEAR(static_cast<double>(bass_channel_length(m)) / BASS_RATE, TEST_MOD_SECONDS, 0.15);
    // A module is not a stream and the other way round.
    EXPECT_FALSE(BASS_StreamPlay(m, false, 0));
    ASSERT_TRUE(BASS_MusicPlay(m));
    ASSERT_TRUE(bass_pump(nullptr, 4410));
    EXPECT_EQ(bass_channel_position(m), 4410u);
    EXPECT_GT(rms(heard.samples, 0, 4410, 0), 1000.0);

    // An MP3 is no module, whatever it is called.
    EXPECT_EQ(BASS_MusicLoad(false, (dir + "tone.mp3").c_str(), 0, 0, 0), 0u);
    EXPECT_STREQ(bass_error(), "not a tracker module");
}

TEST_F(BassTest, SeekStartsPlaybackThatFarIn)
{
    const std::string path = dir + "tone.mp3";
    uint32_t h = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(bass_channel_seek(h, 1.0));
    EXPECT_EQ(bass_channel_position(h), 44100u);
    ASSERT_TRUE(BASS_StreamPlay(h, false, 0));
    std::vector<int16_t> out(2 * 1000);
    ASSERT_TRUE(bass_pump(out.data(), 1000));
    bass_pcm whole;
    ASSERT_TRUE(bass_decode_file(path.c_str(), false, whole));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], whole.samples[44100 * 2 + i]) << i;

    // Past the end clamps to the end; negative and NaN positions are refused.
    ASSERT_TRUE(bass_channel_seek(h, 1e6));
    EXPECT_EQ(bass_channel_position(h), bass_channel_length(h));
    EXPECT_FALSE(bass_channel_seek(h, -1.0));
    EXPECT_FALSE(bass_channel_seek(h, std::nan("")));
    // Flush rewinds to the start.
    ASSERT_TRUE(BASS_StreamPlay(h, true, 0));
    EXPECT_EQ(bass_channel_position(h), 0u);
}

TEST_F(BassTest, MemoryBlocksAndByteRangesDecodeLikeTheFile)
{
    const std::string path = dir + "tone.ogg";
    std::vector<uint8_t> bytes = read_bytes(path);
    ASSERT_FALSE(bytes.empty());
    uint32_t from_file = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    uint32_t from_memory =
        BASS_StreamCreateFile(true, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), 0);
    ASSERT_NE(from_file, 0u);
    ASSERT_NE(from_memory, 0u) << bass_error();
    EXPECT_NE(from_file, from_memory);
    EXPECT_EQ(bass_channel_length(from_memory), bass_channel_length(from_file));

    // The same file behind 100 bytes of something else, picked out by offset.
    std::vector<uint8_t> padded(100 + bytes.size(), 0xAB);
    std::copy(bytes.begin(), bytes.end(), padded.begin() + 100);
    ASSERT_TRUE(write_bytes(dir + "padded.bin", padded));
    uint32_t ranged = BASS_StreamCreateFile(false, (dir + "padded.bin").c_str(), 100,
                                            static_cast<uint32_t>(bytes.size()), 0);
    ASSERT_NE(ranged, 0u) << bass_error();
    EXPECT_EQ(bass_channel_length(ranged), bass_channel_length(from_file));
    EXPECT_EQ(BASS_StreamCreateFile(false, path.c_str(), 1u << 30, 0, 0), 0u);
    EXPECT_STREQ(bass_error(), "offset past the end of the file");
}

// Bad files fail with a reason, never a crash; a file cut in the middle of its
// audio keeps what was there.
TEST_F(BassTest, BadFilesFailCleanly)
{
    std::vector<uint8_t> mp3 = read_bytes(dir + "tone.mp3");
    std::vector<uint8_t> ogg = read_bytes(dir + "tone.ogg");
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 7919 + (i >> 3));
    ASSERT_TRUE(write_bytes(dir + "garbage.mp3", garbage));
    ASSERT_TRUE(write_bytes(dir + "garbage.mod", garbage));
    ASSERT_TRUE(write_bytes(dir + "empty.ogg", {}));
    ASSERT_TRUE(write_bytes(dir + "head.ogg", {ogg.begin(), ogg.begin() + 40}));
    std::vector<uint8_t> mod = read_bytes(dir + "tiny.mod");
    ASSERT_TRUE(write_bytes(dir + "head.mod", {mod.begin(), mod.begin() + 200}));

    struct bad_case {
        const char* file;
        bool module;
    };
    const bad_case cases[] = {
        {"missing.ogg", false}, {"missing.mod", true}, {"garbage.mp3", false},
        {"garbage.mod", true},  {"empty.ogg", false},  {"head.ogg", false},
        {"head.mod", true},     {"", false},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + c.file;
        uint32_t h = c.module ? BASS_MusicLoad(false, path.c_str(), 0, 0, 0)
                              : BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
        EXPECT_EQ(h, 0u);
        EXPECT_STRNE(bass_error(), "");
        bass_pcm pcm;
        EXPECT_FALSE(bass_decode_file(path.c_str(), c.module, pcm));
        EXPECT_EQ(pcm.frames(), 0u);
    }
    EXPECT_EQ(BASS_StreamCreateFile(false, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(true, mp3.data(), 0, 0, 0), 0u);

    // An MP3 or OGG cut in its audio: what is there plays. (The OGG's headers
    // fill half of its small file, so it is cut later.)
    ASSERT_TRUE(write_bytes(dir + "cut.mp3", {mp3.begin(), mp3.begin() + mp3.size() / 2}));
    ASSERT_TRUE(write_bytes(dir + "cut.ogg", {ogg.begin(), ogg.begin() + ogg.size() * 17 / 20}));
    const std::pair<const char*, double> cuts[] = {{"cut.mp3", 2.0}, {"cut.ogg", 1.5}};
    for (const auto& [cut, full] : cuts) {
        SCOPED_TRACE(cut);
        bass_pcm pcm;
        ASSERT_TRUE(bass_decode_file((dir + cut).c_str(), false, pcm)) << bass_error();
        double seconds = static_cast<double>(pcm.frames()) / BASS_RATE;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, full - 0.05);
    }
}

TEST_F(BassTest, HandlesFailAfterFreeAndBeforeInit)
{
    uint32_t h = BASS_StreamCreateFile(false, (dir + "tone.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    BASS_Free();
    BASS_Free(); // twice is harmless
    EXPECT_FALSE(BASS_StreamPlay(h, false, 0));
    EXPECT_EQ(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, nullptr, 0), 0u);
    EXPECT_FALSE(bass_pump(nullptr, 100));
    EXPECT_EQ(BASS_StreamCreateFile(false, (dir + "tone.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_FALSE(BASS_Start());

    // Up again: handles are fresh, the old one stays dead.
    ASSERT_TRUE(BASS_Init(BASS_DEVICE_NONE, 44100, 0, nullptr));
    uint32_t again = BASS_StreamCreateFile(false, (dir + "tone.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, h);
    EXPECT_FALSE(BASS_StreamPlay(h, false, 0));
    EXPECT_FALSE(BASS_MusicPlay(0));
}

// Without a usable audio system the layer still comes up, on the silent sink.
TEST_F(BassTest, NoDeviceFallsBackToTheSilentSink)
{
    BASS_Free();
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(BASS_Init(BASS_DEVICE_DEFAULT, 44100, BASS_DEVICE_STEREO, nullptr));
    EXPECT_STRNE(bass_error(), "");
    EXPECT_TRUE(bass_silent());
    EXPECT_TRUE(BASS_Start());
    uint32_t h = BASS_StreamCreateFile(false, (dir + "tone.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_StreamPlay(h, false, 0));
    ASSERT_TRUE(bass_pump(nullptr, 500));
    EXPECT_EQ(bass_channel_position(h), 500u);
    BASS_Free();

    // Asked for silence, the layer opens no device even when one is there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bass_set_silent(true);
    EXPECT_TRUE(BASS_Init(BASS_DEVICE_DEFAULT, 44100, BASS_DEVICE_STEREO, nullptr));
    EXPECT_TRUE(bass_silent());
    EXPECT_TRUE(bass_pump(nullptr, 10));
    BASS_Free();
    bass_set_silent(false);

    // SDL's dummy driver is a device: it pulls the mixer itself, so the pump is refused.
    if (BASS_Init(BASS_DEVICE_DEFAULT, 44100, BASS_DEVICE_STEREO, nullptr)) {
        EXPECT_FALSE(bass_silent());
        EXPECT_TRUE(BASS_Start());
        EXPECT_FALSE(bass_pump(nullptr, 10));
        uint32_t d = BASS_StreamCreateFile(false, (dir + "tone.ogg").c_str(), 0, 0, 0);
        EXPECT_TRUE(BASS_StreamPlay(d, false, BASS_LOOP));
        BASS_Free(); // closes the device while it plays
    }
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(BASS_Init(BASS_DEVICE_NONE, 44100, 0, nullptr));
}

// Little-endian 32-bit field of a RIFF file.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A tone file of the given encoder, rate, channels and length; empty when
// FFmpeg refuses.
std::vector<uint8_t> tone_bytes(const char* encoder, const char* ext, int rate, int channels,
                                double seconds)
{
    const std::string path = dir + "part" + ext;
    std::string why;
    if (!write_tone_file(path, encoder, rate, channels, seconds, &why)) {
        ADD_FAILURE() << why;
        return {};
    }
    return read_bytes(path);
}

std::vector<uint8_t> mp3(int rate, int channels)
{
    return tone_bytes("libmp3lame", ".mp3", rate, channels, 0.1);
}

std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 16-bit mono WAV whose format chunk then states another sample rate.
std::vector<uint8_t> wav_stating_rate(int rate, uint32_t stated)
{
    std::vector<uint8_t> b = tone_bytes("pcm_s16le", ".wav", rate, 1, 0.05);
    if (b.size() > 28)
        put32(b, 24, stated); // RIFF header 12, "fmt " and size 8, tag and channels 4
    return b;
}

// An MP3 whose frame-count header (LAME's "Info" or "Xing" frame) claims an
// hour of sound; the file holds 0.1 s.
std::vector<uint8_t> mp3_claiming_an_hour()
{
    std::vector<uint8_t> b = mp3(44100, 2);
    const std::string text(b.begin(), b.end());
    size_t tag = text.find("Info");
    if (tag == std::string::npos)
        tag = text.find("Xing");
    if (tag == std::string::npos || tag + 12 > b.size()) {
        ADD_FAILURE() << "no frame-count header";
        return {};
    }
    const uint32_t frames = 3600u * 44100u / 1152u; // big-endian, after the flags
    for (int i = 0; i < 4; ++i)
        b[tag + 8 + i] = static_cast<uint8_t>(frames >> (24 - 8 * i));
    return b;
}

// Outside files that once crashed the decoder or made it reserve far more
// than they hold: each decodes to its own length or fails with its line, and
// nothing reserves more than the stated bound ahead.
struct hostile_sound {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    const char* failure; // null: decodes, to min..max seconds
    double min_seconds, max_seconds;
};

void PrintTo(const hostile_sound& c, std::ostream* os) { *os << c.name; }

const hostile_sound hostile_sounds[] = {
    // Frames switch from stereo to mono, then also change their rate.
    {"stereo_then_mono.mp3", [] { return join(mp3(44100, 2), mp3(44100, 1)); }, nullptr, 0.2, 0.32},
    {"rate_and_layout_change.mp3", [] { return join(mp3(48000, 2), mp3(32000, 1)); }, nullptr, 0.2, 0.32},
    {"rate_at_the_limit.wav", [] { return tone_bytes("pcm_s16le", ".wav", LIMIT_SAMPLE_RATE, 1, 0.05); },
     nullptr, 0.049, 0.051},
    {"rate_one_over.wav", [] { return wav_stating_rate(LIMIT_SAMPLE_RATE, LIMIT_SAMPLE_RATE + 1); },
     "sample rate of 384001 Hz is over the limit of 384000 Hz", 0, 0},
    {"rate_1.2_GHz.wav", [] { return wav_stating_rate(44100, 1200000000u); },
     "sample rate of 1200000000 Hz is over the limit of 384000 Hz", 0, 0},
    {"claims_an_hour.mp3", mp3_claiming_an_hour, nullptr, 0.1, 0.12},
};

class BassHostile : public BassTest, public testing::WithParamInterface<hostile_sound> {};

TEST_P(BassHostile, DecodesOrFailsWithItsLine)
{
    const hostile_sound& c = GetParam();
    const std::string path = dir + c.name;
    ASSERT_TRUE(write_bytes(path, c.make()));
    bass_pcm pcm;
    const bool ok = bass_decode_file(path.c_str(), false, pcm);
    EXPECT_LE(pcm.samples.capacity(), size_t{LIMIT_SOUND_RESERVE_SECONDS} * BASS_RATE * BASS_CHANNELS);
    if (c.failure) {
        EXPECT_FALSE(ok);
        EXPECT_STREQ(bass_error(), c.failure);
        EXPECT_EQ(BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0), 0u);
        EXPECT_STREQ(bass_error(), c.failure);
        return;
    }
    ASSERT_TRUE(ok) << bass_error();
    const double seconds = static_cast<double>(pcm.frames()) / BASS_RATE;
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    // Sound throughout: the tone is there at the start and in the last part.
    const size_t eighth = pcm.frames() / 8;
    EXPECT_GT(rms(pcm.samples, 0, eighth, 0), 1000.0);
    EXPECT_GT(rms(pcm.samples, eighth * 5, eighth, 1), 1000.0);
    // A channel as the demo plays it decodes the same on its thread.
    uint32_t h = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u) << bass_error();
    EXPECT_EQ(bass_channel_length(h), pcm.frames());
}

INSTANTIATE_TEST_SUITE_P(Files, BassHostile, testing::ValuesIn(hostile_sounds),
                         [](const testing::TestParamInfo<hostile_sound>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
