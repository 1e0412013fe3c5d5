// A music channel as the demo's player makes one, from a file: a module or a
// stream (bit 0 of the first byte), an end sync, a start offset of 0..25.5 s
// (the second byte), looping play, then the mixer pulled through a few blocks
// and the channel's position and length read. The rest is the file.
#include "fuzz_support.h"
#include "platform/bass.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool module = data[0] & 1;
    const char* path = fuzz_scratch_file(data + 2, size - 2, module ? ".xm" : ".mp3");
    BASS_Init(BASS_DEVICE_NONE, BASS_RATE, BASS_DEVICE_STEREO, nullptr);
    uint32_t channel = module ? BASS_MusicLoad(false, path, 0, 0, BASS_MUSIC_RAMP | BASS_LOOP)
                              : BASS_StreamCreateFile(false, path, 0, 0, 0);
    if (channel != 0) {
        BASS_ChannelSetSync(channel, BASS_SYNC_END, 0, nullptr, 0);
        bass_channel_seek(channel, data[1] / 10.0);
        if (module)
            BASS_MusicPlay(channel);
        else
            BASS_StreamPlay(channel, false, BASS_LOOP);
        for (int block = 0; block < 4; ++block)
            bass_pump(nullptr, 2048);
        bass_channel_position(channel);
        bass_channel_length(channel);
        bass_channel_playing(channel);
    }
    BASS_Free();
    return 0;
}
