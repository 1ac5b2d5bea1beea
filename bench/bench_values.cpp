// Value copy, release and string creation: the operations compiled code does
// on every variable access.
#include "Base/Code_Value.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {

// Baseline for the string case below: the same copy and release, with a plain number as the value.
void BM_CopyReleaseReal(benchmark::State& state) {
    RValue source;
    source.val = 3.5;
    source.flags = 0;
    source.kind = KIND_NUMBER;
    RValue target;
    for (auto _ : state) {
        RValue_Copy(&target, &source);
        benchmark::DoNotOptimize(target);
        // Releasing in the same turn means the next copy starts from a released target, so the
        // figure covers the pair.
        RValue_Free(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyReleaseReal);

void BM_CopyReleaseString(benchmark::State& state) {
    RValue source;
    RValue_InitString(&source, "a short string");
    RValue target;
    for (auto _ : state) {
        RValue_Copy(&target, &source);
        benchmark::DoNotOptimize(target);
        RValue_Free(&target);
        benchmark::ClobberMemory();
    }
    // The source lives through the whole loop and is released once, outside the timing.
    RValue_Free(&source);
}
BENCHMARK(BM_CopyReleaseString);

void BM_AssignString(benchmark::State& state) {
    RValue a, b, target;
    RValue_InitString(&a, "first");
    RValue_InitString(&b, "second");
    // The target starts as a string, so even the first assignment replaces one string with
    // another.
    RValue_InitString(&target, "");
    bool flip = false;
    for (auto _ : state) {
        // The sources alternate, second then first, so no turn assigns the string the target
        // already holds.
        RValue_Assign(&target, flip ? &a : &b);
        flip = !flip;
        benchmark::ClobberMemory();
    }
    RValue_Free(&target);
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(BM_AssignString);

void BM_StringCreate(benchmark::State& state) {
    RValue value;
    for (auto _ : state) {
        RValue_InitString(&value, "a short string");
        benchmark::DoNotOptimize(value);
        RValue_Free(&value);
    }
}
BENCHMARK(BM_StringCreate);

void BM_ConstStringCreate(benchmark::State& state) {
    // Static storage keeps the text valid for longer than any value made from it.
    static const char text[] = "a constant string";
    RValue value;
    for (auto _ : state) {
        RValue_InitConstString(&value, text);
        benchmark::DoNotOptimize(value);
        RValue_Free(&value);
    }
}
BENCHMARK(BM_ConstStringCreate);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
