// Real to text (the shortest round-trip form) and text to real.
#include "Code/Code_NumberText.h"

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed gives both benchmarks the same numbers on every run. The 4096 values are a power
// of two, so callers wrap their index with & 4095.
std::vector<double> Values(int kind) {
    std::mt19937_64 rng(42);
    std::vector<double> v(4096);
    for (double& d : v) {
        switch (kind) {
        // The remainder is made signed before subtracting, or small ones would wrap to huge
        // values. The range is -1000000 to 1000000.
        case 0: d = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000); break;
        // Two decimals from 0 to 999.99: a remainder of 12345 becomes 123.45.
        case 1: d = static_cast<double>(rng() % 100000) / 100.0; break;
        default: {
            uint64_t bits;
            do {
                // Random bits are drawn again when they form a NaN, which differs from itself, or
                // an infinity, whose difference with itself is not 0.
                bits = rng();
                std::memcpy(&d, &bits, sizeof d);
            } while (!(d == d) || d - d != 0);
        }
        }
    }
    return v;
}

// Indexed by the benchmark argument, so the order must follow the cases in Values.
const char* const kKindNames[] = {"integers", "cents", "any_double"};

void BM_RealToText(benchmark::State& state) {
    const std::vector<double> values = Values(static_cast<int>(state.range(0)));
    char buffer[256];
    size_t i = 0;
    for (auto _ : state) {
        char* end = Number_ToText(buffer, values[i++ & 4095], 0, sizeof buffer);
        benchmark::DoNotOptimize(end);
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealToText)->DenseRange(0, 2);

void BM_TextToReal(benchmark::State& state) {
    const std::vector<double> values = Values(static_cast<int>(state.range(0)));
    // The texts are made before the loop, so only strtod is timed.
    std::vector<std::string> texts;
    char buffer[256];
    for (double d : values) {
        Number_ToText(buffer, d, 0, sizeof buffer);
        texts.emplace_back(buffer);
    }
    size_t i = 0;
    for (auto _ : state) {
        double d = std::strtod(texts[i++ & 4095].c_str(), nullptr);
        benchmark::DoNotOptimize(d);
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToReal)->DenseRange(0, 2);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
