// The engine's per-frame audio update with 128 playing voices on the null
// device (mixing on its own thread, as headless runs do): 64 plain voices and
// 64 on emitters that move every frame. One iteration is one frame: the 64
// emitters moved, then Audio_Update. The goal is under 1% of a 60 Hz frame
// (167 microseconds).
#include "Run/Run_StartUp.h"
#include "Sound/Audio_Hooks.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_System.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An audio entry (u32 size, then a WAV image) of two seconds of mono 16-bit noise.
std::vector<uint8_t> NoiseEntry() {
    const uint32_t frames = 44100 * 2, dataBytes = frames * 2;
    std::vector<uint8_t> entry(4 + 44 + dataBytes);
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(&entry[at], &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { std::memcpy(&entry[at], &v, 2); };
    u32(0, 44 + dataBytes);
    std::memcpy(&entry[4], "RIFF", 4);
    u32(8, 36 + dataBytes);
    std::memcpy(&entry[12], "WAVEfmt ", 8);
    u32(20, 16);
    u16(24, 1);
    u16(26, 1);
    u32(28, 44100);
    u32(32, 88200);
    u16(36, 2);
    u16(38, 16);
    std::memcpy(&entry[40], "data", 4);
    u32(44, dataBytes);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < frames; ++i) u16(48 + 2 * i, static_cast<uint16_t>((seed = seed * 1103515245u + 12345u) >> 16));
    return entry;
}

void BM_AudioUpdate(benchmark::State& state) {
    setenv("ZENTRIK_AUDIO_DEVICE", "null", 1);
    g_RunnerOptions.noAudio = false;
    Audio_InstallLibraryHooks();
    static const std::vector<uint8_t> entry = NoiseEntry();
    qbal::SoundDescription description;
    description.name = "snd_noise";
    description.group = 0;
    description.groupIndex = 0;
    qbal::Audio_AddSound(description);
    qbal::Audio_SetSoundData(0, 0, entry.data());
    Audio_InitInterface();
    Audio_SetFalloffModel(2);

    std::vector<int32_t> emitters;
    for (int32_t i = 0; i < 64; ++i) {
        SoundPlayParams plain;
        plain.sound = 0;
        plain.loop = true;
        plain.pitch = 0.9 + 0.2 * i / 64.0;
        Audio_PlaySound(plain);
        const int32_t emitter = Audio_CreateEmitter();
        emitters.push_back(emitter);
        SoundPlayParams placed = plain;
        placed.mode = 2;
        placed.emitter = emitter;
        Audio_PlaySound(placed);
    }
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < emitters.size(); ++i) {
            const double angle = 0.05 * static_cast<double>(frame) + 2 * M_PI * static_cast<double>(i) / 64.0;
            Audio_SetEmitterPosition(emitters[i], static_cast<float>(300 * std::sin(angle)), 0.0f,
                                     static_cast<float>(300 * std::cos(angle)));
        }
        Audio_Update();
    }
    int32_t playing = 0;
    for (qbal::AudioVoice* voice : qbal::Audio().voices) playing += voice->IsActive() ? 1 : 0;
    state.counters["voices"] = playing;
    Audio_Quit();
    unsetenv("ZENTRIK_AUDIO_DEVICE");
}
BENCHMARK(BM_AudioUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
