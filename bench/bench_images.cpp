// Decoding one 2048 x 2048 texture page as PNG (libpng) and as the engine's
// QOI-style format, plain and packed with bzip2, in MB/s of decoded pixels.
// The page is made like a packed sprite page: flat shapes, gradients, noise
// and transparent gaps.
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"
#include "Pack_Image.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

Pack::Image MakePage() {
    constexpr int32_t kSide = 2048;
    Pack::Image page(kSide, kSide, 0);
    uint32_t seed = 7;
    for (int32_t cy = 0; cy < kSide; cy += 128)
        for (int32_t cx = 0; cx < kSide; cx += 128) {
            seed = seed * 1103515245u + 12345u;
            const int kind = (seed >> 16) % 4;
            for (int32_t y = 4; y < 124; ++y)
                for (int32_t x = 4; x < 124; ++x) {
                    const int32_t dx = x - 64, dy = y - 64;
                    uint32_t colour = 0;
                    if (kind == 0) {  // a flat disc with an outline
                        const int32_t d = dx * dx + dy * dy;
                        if (d < 3600) colour = d > 3300 ? 0xFF101010u : 0xFF2060E0u;
                    } else if (kind == 1) {  // a gradient box
                        colour = 0xFF000000u | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 2) << 8 | 0x40u;
                    } else if (kind == 2) {  // noise, as in painted art
                        seed = seed * 1103515245u + 12345u;
                        colour = 0xFF000000u | ((seed >> 8) & 0x3F3F3Fu) | 0x804020u;
                    } else if (dy * dy < 400 || dx * dx < 400) {  // a soft-edged cross
                        colour = static_cast<uint32_t>(255 - (dx * dx + dy * dy) / 20 > 0 ? 255 - (dx * dx + dy * dy) / 20 : 0) << 24 | 0x00F0C030u;
                    }
                    page.Set(cx + x, cy + y, colour);
                }
        }
    return page;
}

const std::vector<uint8_t>& Encoded(int which) {
    static const Pack::Image page = MakePage();
    static const std::vector<uint8_t> png = Pack::EncodePNG(page);
    static const std::vector<uint8_t> qoi = Pack::EncodeQOIF(page, false);
    static const std::vector<uint8_t> packed = Pack::EncodeQOIF(page, true);
    return which == 0 ? png : which == 1 ? qoi : packed;
}

void Decode(benchmark::State& state) {
    MemoryManager::Init();
    const std::vector<uint8_t>& data = Encoded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int32_t w, h;
        uint8_t* pixels = Image_Decode(data.data(), static_cast<uint32_t>(data.size()), &w, &h);
        benchmark::DoNotOptimize(pixels);
        MM_FREE(pixels);
    }
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 4);
    state.counters["encoded_KB"] = static_cast<double>(data.size()) / 1024.0;
}

}  // namespace

BENCHMARK(Decode)->Arg(0)->ArgName("png")->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(1)->ArgName("qoif")->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(2)->ArgName("qoif_packed")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
