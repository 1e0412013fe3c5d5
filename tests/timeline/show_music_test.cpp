// A headless run of the real show plays both music files through the sound
// layer: the first from where the run starts, the second from its beginning at
// the change of music.
#include "frame/demo_clock.h"
#include "frame/demo_entry.h"
#include "frame/music_player.h"
#include "platform/bass.h"
#include "platform/system.h"
#include "timeline/show_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct started {
    std::string extension;
    uint64_t position;
    bool operator==(const started&) const = default;
};
std::vector<started> starts;

void record(const music_player& player) { starts.push_back({player.extension, bass_channel_position(player.handle)}); }

TEST(ShowMusic, BothFilesPlayAtTheirTimes)
{
    const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "data";
    if (!fs::exists(data / "3d/xtorins4.3ds"))
        GTEST_SKIP() << "data/ not generated (make data)";
    std::string tmpl = ::testing::TempDir() + "show-music-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, home = fs::current_path();
    fs::create_directory_symlink(data, dir / "data");
    fs::current_path(dir);

    demo_options options;
    options.headless = true;
    options.fps = 60;
    options.start = 147.0;
    std::string why;
    ASSERT_TRUE(demo_parse_keys("esc@147.6", options.keys, why)) << why;
    music_set_play_hook(record);
    const int status = WinMain(options, demo_show());
    music_set_play_hook(nullptr);
    system_set_virtual_fps(0);
    fs::current_path(home);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(dir / "sync.txt")) << "escape took the quit path";
    EXPECT_EQ(starts, (std::vector<started>{{"mp3", 147 * 44100ull}, {"ogg", 0}}));
    fs::remove_all(dir);
}

} // namespace
