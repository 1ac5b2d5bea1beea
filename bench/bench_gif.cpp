// One 640 x 480 GIF frame reduced to 256 colours: the engine's quantiser
// (learning, rounding, indexing and mapping every pixel, as gif_add_surface
// does) beside giflib's GifQuantizeBuffer on the same pixels. The frame is
// made like a captured game frame: a gradient sky, flat shapes and noise.
#include "BenchMain.h"

#include "Graphics/Graphics_Gif.h"

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Built once, on the first call, and shared by both benchmarks, so they quantise identical bytes.
// Each calls it before its timing loop, which keeps the construction out of the measurement.
const std::vector<uint8_t>& Frame() {
    static const std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
        // A fixed seed gives the same noise on every run.
        uint32_t seed = 99;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = out.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
                // The largest y is 479, giving r = 159 and g = 239, so neither cast wraps.
                uint8_t r = static_cast<uint8_t>(40 + y / 4), g = static_cast<uint8_t>(80 + y / 3), b = 220;
                // Offsets from the centre of a 160 x 120 tile; the radius is 40, so on a centre
                // row dx = 39 (1521) is inside and dx = 40 (1600) is not.
                const int32_t dx = x % 160 - 80, dy = y % 120 - 60;
                if (dx * dx + dy * dy < 1600) r = 230, g = 60, b = 40;  // discs
                if (y > 400) {  // noisy ground
                    // Advances only for ground pixels and wraps modulo 2^32. Red and green take
                    // separate 5-bit fields, giving 90 to 121 and 60 to 91.
                    seed = seed * 1103515245u + 12345u;
                    r = static_cast<uint8_t>(90 + ((seed >> 16) & 31));
                    g = static_cast<uint8_t>(60 + ((seed >> 21) & 31));
                    b = 30;
                }
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        return out;
    }();
    return rgba;
}

void EngineQuantiser(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = Frame();
    std::vector<uint8_t> indices(static_cast<size_t>(kWidth) * kHeight);
    uint8_t map[256][3];
    for (auto _ : state) {
        Gif_QuantiseFrame(rgba.data(), static_cast<int64_t>(kWidth) * kHeight, map, indices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(EngineQuantiser)->Unit(benchmark::kMillisecond);

void GiflibQuantizeBuffer(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = Frame();
    const size_t count = static_cast<size_t>(kWidth) * kHeight;
    // giflib takes one plane per channel; the split happens before the loop and is not timed.
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (size_t i = 0; i < count; ++i) {
        red[i] = rgba[i * 4];
        green[i] = rgba[i * 4 + 1];
        blue[i] = rgba[i * 4 + 2];
    }
    GifColorType map[256];
    for (auto _ : state) {
        // Reset each pass because giflib writes the resulting colour count back through the
        // pointer.
        int size = 256;
        GifQuantizeBuffer(kWidth, kHeight, &size, red.data(), green.data(), blue.data(), indices.data(), map);
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(GiflibQuantizeBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
