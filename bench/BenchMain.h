// The main of the benchmarks that run value and object work: the memory
// manager is set up as the runtime sets it up at start (buckets on), so
// allocations cost what they cost in the game.
#pragma once
#include "MemoryManager.h"
#include <benchmark/benchmark.h>

#define ZENTRIK_BENCHMARK_MAIN()                                           \
    int main(int argc, char** argv) {                                      \
        MemoryManager::Init();                                             \
        benchmark::Initialize(&argc, argv);                                \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;  \
        benchmark::RunSpecifiedBenchmarks();                               \
        benchmark::Shutdown();                                             \
        return 0;                                                          \
    }
