// Real to text and text to real through the value conversions: a number
// argument read as text (QBGetString) and a string value read as a real
// (RValue_ToReal). bench/lua/convert.lua runs the same loops over the same
// values.
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kValues = 4096;

// Park-Miller generator: exact in doubles too, so the Lua loops draw the same values.
std::vector<double> Values(int kind) {
    int64_t seed = 42;
    std::vector<double> values(kValues);
    for (double& d : values) {
        seed = seed * 16807 % 2147483647;
        if (kind == 0)
            d = static_cast<double>(seed % 2000001 - 1000000);  // integers
        else
            d = static_cast<double>(seed % 100000) / 100.0;  // cents
    }
    return values;
}

const char* const kKindNames[] = {"integers", "cents"};

void BM_RealToText(benchmark::State& state) {
    std::vector<RValue> args;
    for (double d : Values(static_cast<int>(state.range(0)))) {
        RValue v;
        v.val = d;
        v.flags = 0;
        v.kind = KIND_NUMBER;
        args.push_back(v);
    }
    int i = 0;
    for (auto _ : state) {
        const char* text = QBGetString(kValues, args.data(), i++ & (kValues - 1));
        benchmark::DoNotOptimize(text);
        // The scratch arena is reset once per frame; here once per round.
        if ((i & (kValues - 1)) == 0) Nursery_Reset();
    }
    Nursery_Reset();
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealToText)->DenseRange(0, 1);

void BM_TextToReal(benchmark::State& state) {
    std::vector<RValue> texts;
    for (double d : Values(static_cast<int>(state.range(0)))) {
        RValue number;
        number.val = d;
        number.flags = 0;
        number.kind = KIND_NUMBER;
        RValue text;
        RValue_InitString(&text, QBGetString(1, &number, 0));
        texts.push_back(text);
    }
    Nursery_Reset();
    int i = 0;
    for (auto _ : state) {
        double d = RValue_ToReal(&texts[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(d);
    }
    for (RValue& text : texts) RValue_Free(&text);
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToReal)->DenseRange(0, 1);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
