// Array element writes that grow the array one element at a time, and element
// reads, over 1M elements: the loops compiled code runs for a[i] = i and a[i].
// Growing includes the allocator's resizes and the first touch of new memory.
// The per_elem counter is the time per element.
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_Object.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kElements = 1000000;

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

// Frees an array of numbers as the collector would.
void Discard(RValue* value) {
    if (KindOf(*value) == KIND_ARRAY && value->pArray) {
        CObjectBase* holder = value->pArray->m_pHolder;
        RValue_Free(value);
        delete holder;
    }
    RValue_SetUndefined(value);
}

void PerElement(benchmark::State& state) {
    state.counters["per_elem"] = benchmark::Counter(static_cast<double>(kElements),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_ArrayWriteGrow(benchmark::State& state) {
    RValue array;
    RValue_SetUndefined(&array);
    for (auto _ : state) {
        for (int32_t i = 0; i < kElements; ++i) {
            RValue value = Number(i);
            RValue_ArraySet(&array, &value, nullptr, i);
        }
        benchmark::DoNotOptimize(array.pArray->m_length);
        state.PauseTiming();
        Discard(&array);
        state.ResumeTiming();
    }
    PerElement(state);
}
BENCHMARK(BM_ArrayWriteGrow)->Unit(benchmark::kMillisecond);

// The same stores into an array that already has every element: the store
// path without the allocator's cost of growing.
void BM_ArrayWriteInPlace(benchmark::State& state) {
    RValue array;
    RValue_SetUndefined(&array);
    RValue last = Number(0);
    RValue_ArraySet(&array, &last, nullptr, kElements - 1);
    for (auto _ : state) {
        for (int32_t i = 0; i < kElements; ++i) {
            RValue value = Number(i);
            RValue_ArraySet(&array, &value, nullptr, i);
        }
        benchmark::ClobberMemory();
    }
    PerElement(state);
    Discard(&array);
}
BENCHMARK(BM_ArrayWriteInPlace)->Unit(benchmark::kMillisecond);

void BM_ArrayRead(benchmark::State& state) {
    RValue array;
    RValue_SetUndefined(&array);
    for (int32_t i = 0; i < kElements; ++i) {
        RValue value = Number(i);
        RValue_ArraySet(&array, &value, nullptr, i);
    }
    RValue element;
    RValue_SetUndefined(&element);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t i = 0; i < kElements; ++i) {
            RValue_ArrayGet(&element, &array, nullptr, i, false, false);
            sum += element.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerElement(state);
    Discard(&array);
}
BENCHMARK(BM_ArrayRead)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
