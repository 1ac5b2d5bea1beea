// The debug overlay on llvmpipe: a frame (clear, overlay frame, read back one
// pixel so the GPU work is counted) with the overlay hidden, with the menu
// bar and one window open (by its flag bit), and with every window open.
#include "Debug/Debug_Overlay.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "MemoryManager.h"
#include "Platform_Display.h"
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

namespace {

constexpr int32_t kWidth = 540, kHeight = 960;

bool Device() {
    static const bool open = [] {
        if (!Display_Open(true, kWidth, kHeight)) return false;
        Display_BindFramebuffer();
        GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);
        DebugOverlay_Init();
        for (int32_t i = 0; i < 40; ++i) LogConsole.Output("a line of the log, number %d\n", i);
        return true;
    }();
    return open;
}

void BM_OverlayFrame(benchmark::State& state) {
    if (!Device()) {
        state.SkipWithError("no GLES device");
        return;
    }
    const uint32_t bits = static_cast<uint32_t>(state.range(0));
    DebugOverlay_Flags = bits != 0 ? kOverlayShown | bits : 0;
    uint8_t pixel[4];
    for (auto _ : state) {
        GR_Clear(0xFF202020u, 0, 7, 1.0f);
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    DebugOverlay_Flags = 0;
}
constexpr uint32_t kAllWindows =
    kOverlayWindowFPS | kOverlayWindowLog | kOverlayWindowAudio | kOverlayWindowMemory | kOverlayWindowTexture;
BENCHMARK(BM_OverlayFrame)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(kOverlayWindowFPS)
    ->Arg(kOverlayWindowLog)
    ->Arg(kOverlayWindowAudio)
    ->Arg(kOverlayWindowMemory)
    ->Arg(kOverlayWindowTexture)
    ->Arg(kAllWindows)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
