#include "frame/music_player.h"

#include "platform/bass.h"
#include "platform/system.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string dir;

// What a message box left on standard error (no window is up in the tests).
std::string box_line(const char* text)
{
    return std::string("Velmar Demosystem: Error: ") + text + "\n";
}

struct MusicPlayerTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        dir = make_temp_dir("music_player_test");
        std::string why;
        ASSERT_TRUE(write_tone_file(dir + "song.ogg", "libvorbis", 44100, 2, 1.5, &why)) << why;
        ASSERT_TRUE(write_tone_file(dir + "song.mp3", "libmp3lame", 44100, 2, 1.5, &why)) << why;
        ASSERT_TRUE(write_tone_file(dir + "LOUD.Mp3", "libmp3lame", 44100, 2, 1.0, &why)) << why;
        ASSERT_TRUE(write_test_mod(dir + "tune.Mod"));
        ASSERT_TRUE(write_test_mod(dir + "tune.s3m.mod"));
        ASSERT_TRUE(write_test_mod(dir + "no_extension"));
        ASSERT_TRUE(write_test_mod(dir + "tune.wav"));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    void SetUp() override { music_set_mute(true); }
    void TearDown() override
    {
        BASS_Free();
        music_set_mute(false);
        music_set_start_offset(0);
    }
};

// Extension table: modules and streams by the last extension, without regard
// to case; a name without a '.' or with an unknown extension loads nothing.
struct load_case {
    const char* file;
    bool found;
    int32_t kind;
    const char* extension;
    const char* message; // shown on standard error, or null
};

TEST_F(MusicPlayerTest, ExtensionTableChoosesModuleOrStream)
{
    const load_case cases[] = {
        {"song.ogg", true, 1, "ogg", nullptr},
        {"song.mp3", true, 1, "mp3", nullptr},
        {"LOUD.Mp3", true, 1, "Mp3", nullptr},
        {"tune.Mod", true, 0, "Mod", nullptr},
        {"tune.s3m.mod", true, 0, "mod", nullptr},
        {"no_extension", false, -1, "", "Music format extension not found!"},
        {"tune.wav", false, -1, "wav", "Music format extension not found!"},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.file);
        music_player player;
        testing::internal::CaptureStderr();
        int init = music_init(player);
        const std::string path = dir + c.file;
        bool loaded = music_load(player, path.c_str());
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(init, 1);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(player.found, c.found);
        EXPECT_EQ(player.kind, c.kind);
        EXPECT_STREQ(player.extension, c.extension);
        EXPECT_EQ(shown, c.message ? box_line(c.message) : "");
        if (c.kind >= 0) {
            EXPECT_NE(player.handle, 0u);
            EXPECT_EQ(bass_channel_length(player.handle) > 0, true);
        }
    }
}

// A matched name whose file cannot be loaded: false, no message, nothing plays.
TEST_F(MusicPlayerTest, LoadFailureIsSilent)
{
    std::vector<uint8_t> garbage(3000, 0x5A);
    ASSERT_TRUE(write_bytes(dir + "broken.xm", garbage));
    for (const char* file : {"missing.ogg", "broken.xm"}) {
        SCOPED_TRACE(file);
        music_player player;
        music_init(player);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(music_load(player, (dir + file).c_str()));
        EXPECT_TRUE(music_play(player));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(player.found);
        EXPECT_EQ(player.handle, 0u);
        EXPECT_EQ(player.kind, -1);
    }
}

// The stream plays looped through the silent sink; --start moves the next play in.
TEST_F(MusicPlayerTest, PlaysFromTheStartOrTheStartOffset)
{
    music_player player;
    ASSERT_EQ(music_init(player), 1);
    ASSERT_TRUE(music_load(player, (dir + "song.ogg").c_str()));
    EXPECT_FALSE(bass_channel_playing(player.handle));
    ASSERT_TRUE(music_play(player));
    EXPECT_TRUE(bass_channel_playing(player.handle));
    EXPECT_EQ(bass_channel_position(player.handle), 0u);
    // Past its end it goes on from the start, until freed.
    uint64_t length = bass_channel_length(player.handle);
    ASSERT_TRUE(bass_pump(nullptr, static_cast<uint32_t>(length + 100)));
    EXPECT_TRUE(bass_channel_playing(player.handle));
    EXPECT_EQ(bass_channel_position(player.handle), 100u);
    EXPECT_EQ(bass_channel_sync_count(player.handle), 1u);

    music_set_start_offset(0.5);
    ASSERT_TRUE(music_load(player, (dir + "tune.Mod").c_str()));
    ASSERT_TRUE(music_play(player));
    EXPECT_EQ(bass_channel_position(player.handle), 22050u);
    // The offset holds for one play only.
    ASSERT_TRUE(music_load(player, (dir + "song.mp3").c_str()));
    ASSERT_TRUE(music_play(player));
    EXPECT_EQ(bass_channel_position(player.handle), 0u);
}

// The show's sequence: init, load, play, free, then the same again on the same
// player for the second file.
TEST_F(MusicPlayerTest, SecondFileOnTheSamePlayer)
{
    music_player player;
    music_init(player);
    ASSERT_TRUE(music_load(player, (dir + "song.mp3").c_str()));
    music_play(player);
    uint32_t first = player.handle;
    music_free(player);
    EXPECT_FALSE(bass_channel_playing(first));

    music_init(player);
    ASSERT_TRUE(music_load(player, (dir + "song.ogg").c_str()));
    music_play(player);
    EXPECT_NE(player.handle, first);
    EXPECT_TRUE(bass_channel_playing(player.handle));
    EXPECT_EQ(player.kind, 1);
}

TEST_F(MusicPlayerTest, DestructorFreesTheSoundLayer)
{
    uint32_t handle;
    {
        music_player player;
        music_init(player);
        ASSERT_TRUE(music_load(player, (dir + "song.ogg").c_str()));
        handle = player.handle;
        EXPECT_NE(bass_channel_length(handle), 0u);
    }
    EXPECT_EQ(bass_channel_length(handle), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, (dir + "song.ogg").c_str(), 0, 0, 0), 0u);
}

// No audio system: "Can't initialize device", -1, and the music still loads and
// plays on the silent sink.
TEST_F(MusicPlayerTest, DeviceFailureShowsItsMessageAndGoesOn)
{
    music_set_mute(false);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    music_player player;
    testing::internal::CaptureStderr();
    int init = music_init(player);
    std::string shown = testing::internal::GetCapturedStderr();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(init, -1);
    // One line that names the sound driver it tried and says the show goes on.
    const std::string head = box_line("Can't initialize device: no SDL audio driver 'no-such-driver' could start (");
    const std::string tail = "); the show goes on silent\n";
    EXPECT_EQ(shown.substr(0, head.size() - 1), head.substr(0, head.size() - 1)) << shown;
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    // The same failure again (the change of music) adds no line.
    music_free(player);
    testing::internal::CaptureStderr();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(music_init(player), -1);
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    system_set_message_subject("");
    ASSERT_TRUE(music_load(player, (dir + "song.mp3").c_str()));
    music_play(player);
    EXPECT_TRUE(bass_silent());
    EXPECT_TRUE(bass_pump(nullptr, 1000));
    EXPECT_EQ(bass_channel_position(player.handle), 1000u);
}

TEST(ErrorBox, FormatsIntoTwoHundredBytes)
{
    testing::internal::CaptureStderr();
    error_box("100% sure");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), box_line("100% sure"));

    std::string long_text(300, 'x');
    testing::internal::CaptureStderr();
    error_box(long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), box_line(std::string(199, 'x').c_str()));
}

} // namespace
