// 16-bit PCM WAV images (see Pack_Wav.h).
#include "Pack_Wav.h"

#include <algorithm>
#include <cmath>

namespace Pack {

namespace {

// Builds a WAV image in a byte vector, with numbers stored low byte first whatever the machine's
// own order. WavHeader fixes the sizes in advance, so the caller must then append exactly frames *
// channels samples with AppendWavSample.
void U16(std::vector<uint8_t>& wav, uint16_t v) {
    wav.push_back(static_cast<uint8_t>(v));
    wav.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(std::vector<uint8_t>& wav, uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Tag(std::vector<uint8_t>& wav, const char* tag) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WavHeader(uint32_t frames, uint16_t channels, uint32_t rate) {
    std::vector<uint8_t> wav;
    // 100 stereo frames take 400 bytes. The RIFF size is then 436, as it leaves out the first 8 of
    // the header's 44 bytes.
    const uint32_t bytes = frames * channels * 2u;
    wav.reserve(44 + bytes);
    Tag(wav, "RIFF");
    U32(wav, 36 + bytes);
    Tag(wav, "WAVE");
    Tag(wav, "fmt ");
    U32(wav, 16);
    U16(wav, 1);  // PCM
    U16(wav, channels);
    U32(wav, rate);
    U32(wav, rate * channels * 2u);
    U16(wav, static_cast<uint16_t>(channels * 2u));
    U16(wav, 16);
    Tag(wav, "data");
    U32(wav, bytes);
    return wav;
}

// Full scale is 32767 both ways, so -1 gives -32767 and 0.5 rounds to 16384.
void AppendWavSample(std::vector<uint8_t>& wav, float sample) {
    const auto v = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    U16(wav, static_cast<uint16_t>(v));
}

}  // namespace Pack
