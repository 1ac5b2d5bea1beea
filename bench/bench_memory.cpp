// One allocation and its release through the engine allocator, beside the
// system allocator, for block sizes of the 16 and 512 classes and of a large
// block, from one and from four threads.
#include "MemoryManager.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_MemoryManager_AllocFree(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = MemoryManager::Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(block);
        MemoryManager::Free(block);
    }
}

void BM_Malloc_Free(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

BENCHMARK(BM_MemoryManager_AllocFree)->Arg(16)->Arg(100)->Arg(600)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc_Free)->Arg(16)->Arg(100)->Arg(600)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();  // enables the buckets
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
