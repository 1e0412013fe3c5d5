// The generated data set read back through the project's own readers: the scene
// through demotool scene, the music through the sound layer at 44 100 Hz stereo
// (the whole show's start-up on this data is the timeline suite's).
#include "datagen/generated_data.h"
#include "platform/bass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

std::string run_output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

int count_of(const std::string& text, const std::string& label)
{
    std::smatch m;
    const std::regex re(label + ": ([0-9]+)\n");
    return std::regex_search(text, m, re) ? std::stoi(m[1]) : -1;
}

TEST(GeneratedData, SceneShowsItsCamerasLightsAndAnimatedNodes)
{
    const std::string out =
        run_output("'" VELMAR_BIN_DIR "/demotool' scene '" + generated_data::file("3d/xtorins4.3ds") + "' 2>&1");
    EXPECT_GE(count_of(out, "Cameras"), 3) << out.substr(0, 400);
    EXPECT_GE(count_of(out, "Lights"), 2);
    EXPECT_GE(count_of(out, "Meshes"), 2);
    EXPECT_GT(count_of(out, "Keyframe nodes"), 6);
    EXPECT_NE(out.find("Node type => camera"), std::string::npos);
    EXPECT_NE(out.find("Node type => light"), std::string::npos);
    // Animated nodes: position tracks of more than one key.
    EXPECT_TRUE(std::regex_search(out, std::regex("Position keys => ([2-9]|[1-9][0-9]+)\n")));
}

TEST(GeneratedData, BothMusicFilesDecodeToTheirPartsLengthAt44100HzStereo)
{
    struct music {
        const char* path;
        double seconds_min, seconds_max;
    };
    for (const music& m : {music{"music/DuskPlume1.mp3", 147.5, 150.0},
                           music{"music/tornel_amoeba2_test2.ogg", 128.8, 132.0}}) {
        bass_pcm pcm;
        ASSERT_TRUE(bass_decode_file(generated_data::file(m.path).c_str(), false, pcm)) << m.path;
        const double seconds = static_cast<double>(pcm.frames()) / 44100.0;
        EXPECT_GE(seconds, m.seconds_min) << m.path;
        EXPECT_LE(seconds, m.seconds_max) << m.path;
        EXPECT_EQ(pcm.samples.size() % 2, 0u);
    }
}

} // namespace
