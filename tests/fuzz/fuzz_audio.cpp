// Fuzz target: any bytes as a sound's data, decoded as the audio engine
// decodes it, on the mixer library's null device. Bits 0-1 of byte 0 choose
// the way:
// - 0: a WAV image made into a mixer buffer, as a sound group's load
//   prepares it;
// - 1: Ogg Vorbis decoded whole into a buffer (sounds decompressed on load);
// - 2 and 3: Ogg Vorbis streamed from memory through a stream channel
//   bound to a source, block after block, with looping (bit 2) between loop
//   points (bits 3-4 and 5-7, in twentieths of a second; an end before the
//   start, or both past a short sound's end, make a loop of one sample).
// A damaged sound must fail cleanly, never read or write outside its data.
#include "FuzzSupport.h"

#include "qbal/qbal.h"
#include "qbal/qbal_Ogg.h"
#include "Sound/Audio_Hooks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace qbal;

// Blocks a stream decodes at most per input (a second of stereo at 44.1 kHz
// is about eleven).
constexpr int32_t kStreamBlocks = 48;

// A sound over the data, as a loaded game's sound entry points at it: a
// 32-bit size, then the bytes.
SoundAsset* NewSound(const uint8_t* entry) {
    auto* sound = Hook_New<SoundAsset>();
    sound->name = "snd_fuzz";
    sound->data = entry;
    return sound;
}

void Stream(const uint8_t* bytes, size_t size, uint8_t choice) {
    auto* sound = NewSound(bytes - 4);
    sound->compressed = 1;
    sound->compressedData = bytes;
    sound->compressedSize = static_cast<uint32_t>(size);
    uint32_t source = 0;
    qbalGenSources(1, &source);
    {
        SOggChannel channel;
        channel.sound = sound;
        channel.loop = (choice >> 2) & 1;
        channel.wantedLoopStart = ((choice >> 3) & 3) * 0.05;
        channel.wantedLoopEnd = ((choice >> 5) & 7) * 0.05;
        if (channel.Bind(source) && channel.OpenMemory()) {
            channel.StartPlayback();
            // The source lets its buffers go, so each block can be decoded
            // into them again as the stream thread does once they played.
            qbalSourceStop(source);
            qbalSourcei(source, QBAL_BUFFER, 0);
            for (int32_t block = 0; block < kStreamBlocks && channel.state != 0; ++block)
                if (channel.Fill(channel.buffers[block & 1], channel.loop != 0) <= 0) break;
            channel.Close();
        }
    }
    qbalDeleteSources(1, &source);
    Audio_DestroySound(sound);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    Audio_InstallLibraryHooks();
    setenv("ZENTRIK_AUDIO_DEVICE", "null", 1);
    ALCdevice_struct* device = qbalcOpenDevice();
    MixerContext* context = device ? qbalcCreateContext(device) : nullptr;
    if (context == nullptr) std::abort();
    qbalcMakeContextCurrent(context);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    // An exact-size copy after its size word, so a read past the end is seen.
    const auto n = static_cast<uint32_t>(size - 1);
    std::vector<uint8_t> entry(4 + n);
    std::memcpy(entry.data(), &n, 4);
    std::memcpy(entry.data() + 4, data + 1, n);
    switch (data[0] & 3) {
    case 0:
    case 1: {
        // Prepared as a group's load prepares it: a WAV image, or decoded
        // whole when the sound is decompressed on load.
        SoundAsset* sound = NewSound(entry.data());
        sound->decompressOnLoad = data[0] & 1;
        Audio_PrepareSoundBuffer(sound);
        Audio_DestroySound(sound);
        break;
    }
    default: Stream(entry.data() + 4, n, data[0]); break;
    }
    qbalGetError();
    return 0;
}
