// demotool sound FILE: decodes a music file through the sound layer, as the
// music player would load it, without playing it.
#include "command.h"

#include "platform/bass.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Modules go through the module reader, everything else is a stream.
bool is_module_name(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    for (const char* ext : {"mod", "s3m", "xm", "it"})
        if (!strcasecmp(dot + 1, ext))
            return true;
    return false;
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return demotool_usage_error("sound", "missing FILE");
    if (argv[1][0] == '-')
        return demotool_usage_error("sound", std::string("unknown option '") + argv[1] + "'");
    if (argc > 2)
        return demotool_usage_error("sound", "one FILE only");
    const char* path = argv[1];
    bass_pcm pcm;
    if (!bass_decode_file(path, is_module_name(path), pcm)) {
        std::fprintf(stderr, "demotool sound: %s: %s\n", path, bass_error());
        return EXIT_BAD_INPUT;
    }
    std::printf("%d %d %llu\n", BASS_RATE, BASS_CHANNELS,
                static_cast<unsigned long long>(pcm.frames()));
    return 0;
}

demotool_register reg{{"sound", "sound FILE",
                       "Decodes an MP3, OGG or MOD/S3M/XM/IT file through the sound layer as the demo\n"
                       "loads it, without playing it. Prints RATE CHANNELS FRAMES (44100 2 and the sample\n"
                       "frames decoded).\n",
                       run}};

} // namespace
