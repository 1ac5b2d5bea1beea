// 16-bit PCM WAV images, as the sound makers and the audio report write them:
// the header first, then the samples appended one by one, channels
// interleaved.
#pragma once
#include <cstdint>
#include <vector>

namespace Pack {

// The header of a WAV image of `frames` frames of `channels` samples at
// `rate` Hz, with room reserved for the samples that follow it.
std::vector<uint8_t> WavHeader(uint32_t frames, uint16_t channels, uint32_t rate);
// Appends one sample in [-1, 1] (beyond it, clamped) as 16 bits.
void AppendWavSample(std::vector<uint8_t>& wav, float sample);

}  // namespace Pack
