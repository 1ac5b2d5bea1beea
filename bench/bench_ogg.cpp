// Ogg decoding through the stream path on one core: a stream channel filling
// its 16 KB blocks from one stereo 44.1 kHz sound (decode, loop bookkeeping,
// the buffer hand-over), and a sync group decoding and mixing the blocks of
// eight such tracks. Clips come from the encoder tool (ten seconds of a chirp).
// The x_realtime counter is the seconds of sound produced per second of work.
#include "BenchMain.h"
#include "Sound/Audio_Hooks.h"
#include "qbal/qbal_Ogg.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qbal;

constexpr double kBlockSeconds = 4096.0 / 44100.0;  // one 16 KB block of 16-bit stereo

// The run's own folder for the clip and the device's output.
const testsupport::TempDir& Scratch() {
    static const testsupport::TempDir dir{"zentrik_bench_ogg"};
    return dir;
}

std::vector<uint8_t>& Clip() {
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        const std::string out = (Scratch() / "clip.ogg").string();
        const std::string command = std::string("\"") + ZENTRIK_OGGENC_TOOL + "\" --out \"" + out + "\"" +
                                    " --rate 44100 --channels 2 --seconds 10 --chirp 200:2000 --amplitude 0.4";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the encoder tool failed\n");
        std::ifstream in(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(out.c_str());
    }
    return bytes;
}

// The library on a file device that renders only when asked, so no thread mixes meanwhile.
void StartLibrary() {
    static bool started = false;
    if (started) return;
    started = true;
    Audio_InstallLibraryHooks();
    setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + (Scratch() / "out.wav").string()).c_str(), 1);
    QBAL_Init(nullptr, nullptr);
}

SoundAsset* MemorySound() {
    static SoundAsset* sound = nullptr;
    if (!sound) {
        sound = Hook_New<SoundAsset>();
        sound->name = "bench";
        sound->compressed = 1;
        sound->compressedData = Clip().data();
        sound->compressedSize = static_cast<uint32_t>(Clip().size());
    }
    return sound;
}

void BM_StreamChannel(benchmark::State& state) {
    StartLibrary();
    uint32_t source = 0;
    qbalGenSources(1, &source);
    SOggChannel channel;
    channel.sound = MemorySound();
    channel.Bind(source);
    int32_t next = 0;
    auto reopen = [&]() {
        channel.OpenMemory();
        channel.info = ov_info(&channel.decoder, -1);
        channel.totalLength = ov_pcm_total(&channel.decoder, -1);
        channel.decoderPosition = 0;
        channel.state = 3;
    };
    reopen();
    for (auto _ : state) {
        if (channel.Fill(channel.buffers[next], false) == 0) {
            state.PauseTiming();
            reopen();
            state.ResumeTiming();
            channel.Fill(channel.buffers[next], false);
        }
        next ^= 1;
        channel.markers.clear();
    }
    state.counters["x_realtime"] = benchmark::Counter(kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    channel.ClearDecoder();
    qbalDeleteSources(1, &source);
}

void BM_SyncGroupOfEight(benchmark::State& state) {
    StartLibrary();
    SyncGroup group;
    group.Start(0, 32);
    SoundAsset* sound = MemorySound();
    constexpr int32_t kTracks = 8;
    for (int32_t i = 0; i < kTracks; ++i) group.AddTrack(sound);
    auto open = [&]() {
        for (int32_t i = 0; i < kTracks; ++i) {
            SOggChannel& track = group.tracks[i];
            track.sound = sound;
            Ogg_OpenMemoryDecoder(&track);
            track.info = ov_info(&track.decoder, -1);
            track.state = 3;
            track.inUse = 1;
            track.syncPosition = 0;
            track.syncLength = ov_pcm_total(&track.decoder, -1);
        }
    };
    open();
    std::vector<uint8_t> block(kOggBlockBytes);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0);
        group.MixTracks(block.data());
        if (!group.tracks[0].inUse) {
            state.PauseTiming();
            open();
            state.ResumeTiming();
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    group.Shutdown();
}

BENCHMARK(BM_StreamChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncGroupOfEight)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
