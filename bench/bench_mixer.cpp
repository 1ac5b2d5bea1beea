// The mixing pass on one core: 64, 128 and 256 playing sources, half mono and
// half stereo 16-bit, each at a pitch other than 1 and panned to its own
// direction, mixed into 48 kHz stereo float in blocks of 1600 frames (the
// null device's update), with the advance step after each block.
// The x_realtime counter is the seconds of sound mixed per second of work.
#include "Sound/Audio_Hooks.h"
#include "qbal/qbal_Bus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace qbal;

void BM_MixSources(benchmark::State& state) {
    const int32_t voices = static_cast<int32_t>(state.range(0));
    Audio_InstallLibraryHooks();
    ALCdevice_struct device;
    device.format = QBAL_FORMAT_STEREO_FLOAT32;
    ComputeDevicePanning(&device);
    MixerContext* context = qbalcCreateContext(&device);
    qbalcMakeContextCurrent(context);
    SetBusManager(Hook_New<MixerBusManager>());

    // Two seconds of noise-like data in each layout, looped by every source.
    std::vector<int16_t> mono(44100 * 2), stereo(44100 * 4);
    uint32_t seed = 1;
    for (int16_t& v : mono) v = static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 17);
    for (int16_t& v : stereo) v = static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 17);
    uint32_t buffers[2];
    qbalGenBuffers(2, buffers);
    qbalBufferData(buffers[0], QBAL_FORMAT_MONO16, mono.data(), static_cast<int32_t>(mono.size() * 2), 44100);
    qbalBufferData(buffers[1], QBAL_FORMAT_STEREO16, stereo.data(), static_cast<int32_t>(stereo.size() * 2), 44100);
    std::vector<uint32_t> sources(voices);
    qbalGenSources(voices, sources.data());
    for (int32_t i = 0; i < voices; ++i) {
        const uint32_t s = sources[i];
        qbalSourcei(s, QBAL_BUFFER, static_cast<int32_t>(buffers[i % 2]));
        qbalSourcei(s, QBAL_LOOPING, 1);
        qbalSourcef(s, QBAL_PITCH, 0.9f + 0.2f * i / voices);
        const double angle = 2 * M_PI * i / voices;
        qbalSource3f(s, QBAL_POSITION, static_cast<float>(10 * std::sin(angle)), 0, static_cast<float>(-10 * std::cos(angle)));
        qbalSourcePlay(s);
    }
    std::vector<float> out(1600 * 2);
    for (auto _ : state) {
        MixSources(&device, out.data(), 1600, 1);
        AdvanceSources(&device, 1600);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(1600.0 / 48000.0, benchmark::Counter::kIsIterationInvariantRate);

    Hook_Delete(BusManager());
    SetBusManager(nullptr);
    qbalcMakeContextCurrent(nullptr);
    qbalcDestroyContext(context);
}
BENCHMARK(BM_MixSources)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
