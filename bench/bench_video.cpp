// Video: a 1280x720 clip at 30 pictures a second (four seconds of a scrolling
// pattern with a moving box, MPEG-4 part 2 in MP4 from the pack tool's clip
// writer) made at start, then
//   BM_DecodeAdapter  the media adapter decoding the whole clip to RGBA
//                     pictures (its decoder runs two threads), the process
//                     held to two processors;
//   BM_DecodeStream   the player's stream (its decoding thread and queue) run
//                     as fast as it goes: the due picture copied out for each
//                     picture time in turn, also on two processors;
//   BM_VideoDrawCopy  Video_Draw, the copy of the due picture into the buffer
//                     video_draw made, with the clock held (the same picture);
//   BM_VideoDrawFrame a 60 Hz frame of a playing video: the clock moved a
//                     60th of a second, Video_Update, then Video_Draw.
// x_realtime is the seconds of video decoded per second of wall time, and
// x_realtime_per_cpu per second of processor time of the whole process. The
// goals: decoding at least 4 times real time on two processors, a copy under
// an eighth of a 60 Hz frame (2,083 us).
#include "BenchMain.h"
#include "Pack_Video.h"

#include "IO/iPad/VideoDecoder.h"
#include "IO/iPad/VideoPlayback.h"
#include "IO/iPad/VideoStream.h"
#include "Timing.h"
#include "support/TempDir.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30, kSeconds = 4;
constexpr int kPictures = kFps * kSeconds;

// The clip: brightness a sum of two sine waves scrolling at different speeds
// across and down, tinted by a slower diagonal wave, and a light 160x160 box
// crossing the picture.
bool WriteMovingClip(const std::string& path) {
    std::vector<uint8_t> wave(1024);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<uint8_t>(48 + 40 * std::sin(2 * M_PI * static_cast<double>(i) / 256.0));
    Pack::VideoClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.fps = kFps;
    clip.pictures = kPictures;
    clip.paint = [&wave](int32_t t, Pack::Image& picture) {
        const int boxX = t * (kWidth - 160) / kPictures, boxY = (kHeight - 160) / 2 + (t % 60 - 30) * 4;
        for (int y = 0; y < kHeight; ++y) {
            const int down = wave[static_cast<size_t>((y + 5 * t) & 1023)];
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* px = picture.At(x, y);
                const bool box = x >= boxX && x < boxX + 160 && y >= boxY && y < boxY + 160;
                const int luma = box ? 220 : wave[static_cast<size_t>((x + 8 * t) & 1023)] + down;
                const int tint = wave[static_cast<size_t>((x / 2 + y / 2 + 3 * t) & 1023)] - 48;
                px[0] = static_cast<uint8_t>(std::min(255, luma + tint));
                px[1] = static_cast<uint8_t>(luma);
                px[2] = static_cast<uint8_t>(std::max(0, luma - tint));
                px[3] = 255;
            }
        }
    };
    return Pack::WriteVideoClip(path, clip);
}

// The clip lies in a save area of its own: the player opens only files of
// the game's folders.
const std::string& ClipPath() {
    static std::string folder, path;
    if (path.empty()) {
        static const testsupport::TempDir dir{"zentrik_bench_video"};
        folder = dir.String();
        setenv("ZENTRIK_SAVE_DIR", folder.c_str(), 1);
        path = (dir / "clip.mp4").string();
        if (!WriteMovingClip(path)) std::fprintf(stderr, "the clip could not be made\n");
    }
    return path;
}

// Holds the calling thread (and the threads it starts) to the first two
// processors it may use, and lets it go again.
class TwoProcessors {
public:
    TwoProcessors() {
        sched_getaffinity(0, sizeof m_old, &m_old);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &m_old)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        sched_setaffinity(0, sizeof two, &two);
    }
    ~TwoProcessors() { sched_setaffinity(0, sizeof m_old, &m_old); }

private:
    cpu_set_t m_old;
};

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, int64_t pictures, double cpu) {
    const double seconds = static_cast<double>(pictures) / kFps;
    state.counters["clip_kbit_per_s"] = static_cast<double>(std::filesystem::file_size(ClipPath())) * 8 / kSeconds / 1000;
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["x_realtime_per_cpu"] = cpu > 0 ? seconds / cpu : 0;
}

void BM_DecodeAdapter(benchmark::State& state) {
    const std::string& path = ClipPath();
    TwoProcessors held;
    int64_t pictures = 0;
    const double cpuStart = ProcessSeconds();
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<VideoDecoder> decoder(VideoDecoder::Open(path.c_str(), &error));
        if (decoder == nullptr) {
            state.SkipWithError(error.c_str());
            break;
        }
        VideoPicture picture;
        VideoSound sound;
        for (;;) {
            const VideoDecoder::Step step = decoder->Next(&picture, &sound, &error);
            if (step == VideoDecoder::kPicture) ++pictures;
            if (step == VideoDecoder::kEnd || step == VideoDecoder::kFailed) break;
        }
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    Report(state, pictures, ProcessSeconds() - cpuStart);
}
BENCHMARK(BM_DecodeAdapter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DecodeStream(benchmark::State& state) {
    const std::string& path = ClipPath();
    TwoProcessors held;
    std::vector<uint8_t> destination(static_cast<size_t>(kWidth) * kHeight * 4);
    int64_t pictures = 0;
    const double cpuStart = ProcessSeconds();
    for (auto _ : state) {
        VideoStream stream(path.c_str());
        while (stream.ProbeState() == VideoStream::kProbing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (stream.ProbeState() != VideoStream::kProbeReady) {
            state.SkipWithError("the clip could not be opened");
            break;
        }
        const int64_t interval = 1000000 / kFps;
        for (int64_t position = 0; !stream.AtEnd(position); position += interval)
            if (stream.CopyDue(position, destination.data(), static_cast<int64_t>(destination.size()))) ++pictures;
    }
    Report(state, pictures, ProcessSeconds() - cpuStart);
}
BENCHMARK(BM_DecodeStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The engine's clock under the player, moved by the benchmark.
int64_t s_clock = 0;
int64_t BenchClock() { return s_clock; }

// Opens the clip in the player (looping) and runs frames until it plays.
bool OpenPlaying() {
    Timing_SetClock(&BenchClock);
    Video_SetLoop(true);
    Video_Open(ClipPath().c_str());
    for (int i = 0; i < 5000 && Video_GetState() == 1; ++i) {
        Video_Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (Video_GetState() != 2 || Video_GetWidth() != kWidth || Video_GetHeight() != kHeight) return false;
    // The first picture decoded (the copy waits only a quarter of a second).
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int i = 0; i < 100; ++i)
        if (Video_Draw(buffer.data(), static_cast<int64_t>(buffer.size()))) return true;
    return false;
}

void ClosePlaying() {
    Video_Shutdown();
    Video_SetLoop(false);
    Timing_SetClock(nullptr);
}

// The clip playing, or the benchmark skipped with the player closed.
bool StartPlaying(benchmark::State& state) {
    if (OpenPlaying()) return true;
    state.SkipWithError("the clip did not start");
    ClosePlaying();
    return false;
}

void BM_VideoDrawCopy(benchmark::State& state) {
    if (!StartPlaying(state)) return;
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight * 4);
    int64_t copies = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (Video_Draw(buffer.data(), static_cast<int64_t>(buffer.size()))) ++copies;
        benchmark::ClobberMemory();
    }
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    if (copies != static_cast<int64_t>(state.iterations())) state.SkipWithError("a copy found no picture");
    state.SetBytesProcessed(copies * static_cast<int64_t>(buffer.size()));
    state.counters["share_of_60hz_frame_pct"] = each * 60.0 * 100.0;
    ClosePlaying();
}
BENCHMARK(BM_VideoDrawCopy)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_VideoDrawFrame(benchmark::State& state) {
    if (!StartPlaying(state)) return;
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight * 4);
    int64_t copies = 0;
    for (auto _ : state) {
        s_clock += 16667;
        Video_Update();
        if (Video_Draw(buffer.data(), static_cast<int64_t>(buffer.size()))) ++copies;
        benchmark::ClobberMemory();
    }
    state.counters["drawn_pct"] = 100.0 * static_cast<double>(copies) / static_cast<double>(state.iterations());
    ClosePlaying();
}
BENCHMARK(BM_VideoDrawFrame)->Unit(benchmark::kMicrosecond)->Iterations(480);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
