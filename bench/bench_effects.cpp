// The mixer's effects on one core: each effect type alone, and a bus with all
// eight slots filled (reverb, delay, compressor, EQ with its eight bands,
// tremolo, bitcrusher, low-pass, peak), processing 48 kHz stereo in blocks of
// 1600 frames (the null device's update). The x_realtime counter is the
// seconds of sound processed per second of work.
#include "Sound/Audio_Hooks.h"
#include "qbal/qbal_Audio.h"
#include "qbal/qbal_Effects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace qbal;

// Frames per channel: a stereo block is 3200 floats and lasts 1600 / 48000 s, about 33.3 ms.
constexpr int32_t kFrames = 1600;
const DeviceParams kDevice = {48000, 2};

// Indexed by the effect type number that CreateAudioEffect takes and that kNames in BM_Effect
// labels; the default case serves type 11, the compressor. Callers pass on only the data pointer,
// with no count, so a list that is shortened gives no error here.
std::vector<double> Params(int32_t type) {
    switch (type) {
    case 0: return {0, 1, 4, 8, 0.8};
    case 1: return {0, 0.2, 0.5, 0.35};
    case 2: return {0, 0.5};
    case 3: return {0, 1500, 1.5};
    case 4: return {0, 500, 1.5};
    case 5: return {0, 0.7, 0.1, 0.35};
    case 6: return {0, 5, 1, 0, 0};
    case 7: return {0, 1500, 1, 2};
    case 8: return {0, 5000, 1, 2};
    case 9: return {0, 500, 1, 2};
    case 10: return {0};
    default: return {0, 1, 0.125, 4, 0.05, 0.25, 1};
    }
}

// Two seconds of noise at half scale, looped through the block.
std::vector<float> Noise() {
    std::vector<float> out(48000 * 2 * 2);
    uint32_t seed = 1;
    // The shift leaves 24 bits, 0 to 16777215. Dividing by 2^23 and subtracting 1 maps them to -1
    // up to just under 1, then the half scale applies: 0 gives -0.5 and 8388608 gives 0.
    for (float& v : out) v = (static_cast<int32_t>((seed = seed * 1103515245u + 12345u) >> 8) / 8388608.0f - 1.0f) * 0.5f;
    return out;
}

// The block is refilled before each call because process works in place; otherwise an effect would
// be fed its own output. The refill is kept out of the timing.
void Run(benchmark::State& state, const std::function<void(float*)>& process) {
    const std::vector<float> noise = Noise();
    std::vector<float> block(kFrames * 2);
    size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(noise.begin() + at, noise.begin() + at + block.size(), block.begin());
        // Keeps at + block.size() within the noise. The modulus is 192000 - 3200 = 188800, or 59
        // blocks, so after the block at 185600 the position returns to 0.
        at = (at + block.size()) % (noise.size() - block.size());
        state.ResumeTiming();
        process(block.data());
        benchmark::DoNotOptimize(block.data());
    }
    // Seconds of sound per iteration, turned into a rate: a block done in 100 microseconds reads
    // about 333.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kFrames) / kDevice.sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Effect(benchmark::State& state) {
    Audio_InstallLibraryHooks();
    const int32_t type = static_cast<int32_t>(state.range(0));
    const std::vector<double> params = Params(type);
    EffectHandle effect = CreateAudioEffect(type, params.data(), &kDevice);
    std::vector<EffectHandle> bands;
    if (type == 10)
        for (int32_t b = 0; b < 8; ++b) {
            static const int32_t kBandTypes[8] = {3, 9, 7, 7, 7, 7, 8, 4};
            // The parameter vector is a temporary, so its pointer is valid only until this
            // statement ends.
            bands.push_back(CreateAudioEffect(kBandTypes[b], Params(kBandTypes[b]).data(), &kDevice));
            // The cast is unchecked and holds only because type 10 is the equaliser.
            static_cast<EQEffect*>(effect.get())->SetBand(b, bands.back());
        }
    static const char* kNames[12] = {"bitcrusher", "delay",   "gain",   "hpf2", "lpf2",      "reverb1",
                                     "tremolo",    "peak_eq", "hi_shelf", "lo_shelf", "eq_8_bands", "compressor"};
    state.SetLabel(kNames[type]);
    Run(state, [&](float* data) { effect->Process(data, 2, kFrames); });
}
BENCHMARK(BM_Effect)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

// A bus with every slot filled and one emitter, processed as the mixing pass does.
void BM_FullBus(benchmark::State& state) {
    Audio_InstallLibraryHooks();
    SetBusManager(Hook_New<MixerBusManager>());
    MixerBusManager* manager = BusManager();
    MixerBus* bus = manager->FindBus(manager->CreateBus());
    AudioEmitter emitter;
    bus->AddEmitter(&emitter);
    const int32_t chain[8] = {5, 1, 11, 10, 6, 0, 4, 7};
    std::vector<EffectHandle> keep;
    for (int32_t slot = 0; slot < 8; ++slot) {
        EffectHandle effect = CreateAudioEffect(chain[slot], Params(chain[slot]).data(), &kDevice);
        if (chain[slot] == 10)
            for (int32_t b = 0; b < 8; ++b) {
                // The same band layout as in BM_Effect, so the equaliser does comparable work in
                // both.
                static const int32_t kBandTypes[8] = {3, 9, 7, 7, 7, 7, 8, 4};
                EffectHandle band = CreateAudioEffect(kBandTypes[b], Params(kBandTypes[b]).data(), &kDevice);
                static_cast<EQEffect*>(effect.get())->SetBand(b, band);
                keep.push_back(band);
            }
        bus->SetEffect(slot, effect);
        keep.push_back(effect);
    }
    // Sized before the run, since the callback copies 3200 floats straight into this buffer.
    bus->GetBuffer().Resize(2, kFrames);
    Run(state, [&](float* data) {
        // This copy is inside the timed part, unlike the refill in Run.
        std::copy(data, data + kFrames * 2, bus->GetBuffer().GetData());
        bus->Process(2, kFrames);
    });
    // The emitter is a local registered by address, so it is taken off while the bus still exists.
    // The local effect handles are also dropped before the manager goes; left to the end of the
    // scope, they would outlive it.
    bus->RemoveEmitter(&emitter);
    keep.clear();
    Hook_Delete(manager);
    SetBusManager(nullptr);
}
BENCHMARK(BM_FullBus)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
