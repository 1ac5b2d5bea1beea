// Calling a built-in by table index: the path every built-in call of compiled
// code takes (save, set and restore the current built-in around the call).
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {
void Twice(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    result.kind = KIND_NUMBER;
    result.val = args[0].val * 2;
}

// A table the size of the engine's (about 2000 rows), the called row in the middle.
std::vector<std::string> g_names;
int SetUpTable() {
    if (g_BuiltinFunctionCount == 0) {
        g_names.reserve(2000);
        for (int i = 0; i < 2000; ++i) g_names.push_back("builtin_" + std::to_string(i));
        for (int i = 0; i < 2000; ++i) RegisterBuiltinFunction(g_names[i].c_str(), Twice, 1, true);
    }
    int id = -1;
    FindFunctionId("builtin_1000", &id);
    return id;
}

void BM_CallByTableIndex(benchmark::State& state) {
    int index = SetUpTable();
    RValue arg{};
    arg.kind = KIND_NUMBER;
    arg.val = 1.5;
    RValue result{};
    result.kind = KIND_UNDEFINED;
    for (auto _ : state) {
        CallBuiltinRow(index, result, nullptr, nullptr, 1, &arg);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CallByTableIndex);

// The same built-in through a plain function pointer, for comparison.
void BM_CallDirectPointer(benchmark::State& state) {
    BuiltinFunction fn = Twice;
    benchmark::DoNotOptimize(fn);
    RValue arg{};
    arg.kind = KIND_NUMBER;
    arg.val = 1.5;
    RValue result{};
    result.kind = KIND_UNDEFINED;
    for (auto _ : state) {
        fn(result, nullptr, nullptr, 1, &arg);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CallDirectPointer);

// Name lookup over the whole table (start-up and binding only).
void BM_FindFunctionIdLastRow(benchmark::State& state) {
    SetUpTable();
    int id = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindFunctionId("builtin_1999", &id));
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_FindFunctionIdLastRow);
}  // namespace

ZENTRIK_BENCHMARK_MAIN()
