// Sound layer: the BASS_* calls the music player was written against, on Linux.
//
// Files are decoded whole on load with FFmpeg to 44 100 Hz interleaved stereo
// s16 (MP3, OGG/Vorbis, and tracker modules through FFmpeg's libopenmpt
// demuxer) and mixed into an SDL2 audio device. When there is no device, SDL
// audio fails, or the silent sink was asked for (--mute), channels play on a
// silent sink: nothing is heard, nothing blocks, and the mixer moves on only
// when bass_pump() pulls it (tests, capture).
//
// Handles are u32, 0 means failure; bass_error() then names the reason.
// Channel handles are never reused, so a stale handle fails cleanly.
#pragma once
#include <cstdint>
#include <vector>

// The version this layer answers: 1.5.
constexpr uint32_t BASS_VERSION_1_5 = 0x00050001;

// The rate and channel count of every channel and of the output.
constexpr int BASS_RATE = 44100;
constexpr int BASS_CHANNELS = 2;

// BASS_Init device numbers.
constexpr int BASS_DEVICE_DEFAULT = -1; // the system's default output
constexpr int BASS_DEVICE_NONE = 0;     // no output: the silent sink

// BASS_Init flags. The output is always stereo; the flag is accepted.
constexpr uint32_t BASS_DEVICE_STEREO = 16;

// Channel flags (BASS_MusicLoad flags, BASS_StreamPlay flags).
constexpr uint32_t BASS_MUSIC_RAMP = 1; // volume ramping: libopenmpt always ramps
constexpr uint32_t BASS_LOOP = 4;       // wrap to the start at the end, until freed

// Sync types.
constexpr uint32_t BASS_SYNC_END = 2; // fires each time a channel reaches its end

// Called on the mixing thread when a sync fires.
using bass_sync_proc = void (*)(uint32_t sync, uint32_t channel, uint32_t data, uint32_t user);

// BASS_VERSION_1_5.
uint32_t BASS_GetVersion();

// Opens the output at `freq` (the layer always mixes at 44 100 Hz). Returns
// false when the device could not be opened; the layer is then up all the
// same, on the silent sink, so loads and plays still work. `window` is unused.
bool BASS_Init(int device, uint32_t freq, uint32_t flags, void* window);
// Starts the output (the device stays paused until then).
bool BASS_Start();

// Loads a tracker module (MOD, S3M, XM, IT, ... as libopenmpt reads them).
// mem false: `file` is a path; offset/length select a byte range, length 0 =
// to the end of the file. mem true: `file` points at `length` bytes in memory.
uint32_t BASS_MusicLoad(bool mem, const void* file, uint32_t offset, uint32_t length,
                        uint32_t flags);
// Creates a stream from an encoded file (MP3, OGG, anything FFmpeg decodes).
// Same source arguments as BASS_MusicLoad. Flags are kept for BASS_StreamPlay.
uint32_t BASS_StreamCreateFile(bool mem, const void* file, uint32_t offset, uint32_t length,
                               uint32_t flags);

// Sets a sync on a channel; `proc` may be null (the sync is then only counted).
// Returns the sync handle, 0 on failure.
uint32_t BASS_ChannelSetSync(uint32_t handle, uint32_t type, uint64_t param,
                             bass_sync_proc proc, uint32_t user);

// Plays a module from its current position (the start, or where it was sought).
bool BASS_MusicPlay(uint32_t handle);
// Plays a stream; `flush` rewinds it to the start first; `flags` as BASS_LOOP.
bool BASS_StreamPlay(uint32_t handle, bool flush, uint32_t flags);

// Stops and frees every channel and closes the output. Safe to call again.
void BASS_Free();

// ---- Beyond the original calls: what the demo, demotool and the tests need.

// Decoded audio: interleaved stereo s16 at 44 100 Hz.
struct bass_pcm {
    std::vector<int16_t> samples; // 2 values per frame: left, right
    // Sample frames held.
    uint64_t frames() const { return samples.size() / BASS_CHANNELS; }
};

// The reason of the last failure ("" when none), e.g. "no audio stream".
const char* bass_error();

// Decodes a whole file without playing it (module = through the module reader).
// False (and bass_error() says why) on a missing or bad file.
bool bass_decode_file(const char* path, bool module, bass_pcm& out);

// Asks for the silent sink at the next BASS_Init, and silences a running output.
void bass_set_silent(bool silent);
// True when channels play on the silent sink (no device open).
bool bass_silent();

// Moves a channel to `seconds` into its sound (clamped to its length).
bool bass_channel_seek(uint32_t handle, double seconds);
// The channel's position and length in sample frames (0 for a bad handle).
uint64_t bass_channel_position(uint32_t handle);
uint64_t bass_channel_length(uint32_t handle);
// True while the channel plays (started, not at its end, not freed).
bool bass_channel_playing(uint32_t handle);
// Holds a channel where it is (paused) or plays it on from there.
bool bass_channel_pause(uint32_t handle, bool paused);
// How many times the channel's syncs fired (for the tests).
uint32_t bass_channel_sync_count(uint32_t handle);

// Observer of every block the mixer delivers (device or silent sink); null to
// remove. Called on the mixing thread.
using bass_sink = void (*)(const int16_t* samples, uint32_t frames, void* user);
// Sets the block observer (null removes it).
void bass_set_test_sink(bass_sink sink, void* user);

// Silent sink only: mixes `frames` frames now into `out` (2 * frames values;
// may be null) and hands them to the sink. False when a device is open or the
// layer is not up.
bool bass_pump(int16_t* out, uint32_t frames);
