// Data structures through their built-ins, as scripts call them (argument
// resolution and DsMutex included), beside the standard containers:
// - maps: insert, find and delete of N string keys (1k, 100k, 1M), in a map
//   made with the power of two at or above N buckets (ds_map_create's size
//   argument) and, for 1k and 100k, in one with the default 256 buckets, beside
//   std::unordered_map. Maps never rehash: with the default size a lookup
//   walks about N / 256 nodes, which at 1M keys makes one pass take minutes,
//   so that case is left out;
// - lists: append and indexed read of 1M numbers, beside std::vector;
// - priority queues: N adds then N delete-min (1k, 10k), beside
//   std::priority_queue. Every query of a priority queue is a linear scan, so
//   this one grows with N squared.
// The per_op counter is the time per element operation (the mean over the
// iterations); BM_MapFindBestOfTen reports the fastest of ten passes instead,
// the figure bench/lua/ds.lua prints.
#include "Base/Code_Value.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_StructuresMap.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

void PerOp(benchmark::State& state, int64_t ops) {
    state.counters["per_op"] =
        benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The string keys "key0" ... "key<n-1>", made once.
struct Keys {
    std::vector<std::string> texts;
    std::vector<RValue> values;
    explicit Keys(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            texts.push_back("key" + std::to_string(i));
            RValue v;
            RValue_InitString(&v, texts.back().c_str());
            values.push_back(v);
        }
    }
    ~Keys() {
        for (RValue& v : values) RValue_Free(&v);
    }
};

Keys& KeysOf(int32_t n) {
    static Keys* keys[3] = {};
    int slot = n == 1000 ? 0 : (n == 100000 ? 1 : 2);
    if (!keys[slot]) keys[slot] = new Keys(n);
    return *keys[slot];
}

// A built-in call with a map handle (as a number) and up to two values.
struct MapCall {
    RValue args[3];
    RValue result;
    explicit MapCall(double map) {
        args[0] = Number(map);
        RValue_SetUndefined(&result);
    }
    template <typename F>
    void Run(F function, const RValue* key, const RValue* value = nullptr, int argc = 2) {
        args[1] = *key;  // borrowed: the built-ins copy what they keep
        if (value) args[2] = *value;
        function(result, nullptr, nullptr, argc, args);
        RValue_Free(&result);
        RValue_SetUndefined(&result);
    }
};

double CreateMap(int32_t buckets) {
    RValue result, size = Number(buckets);
    RValue_SetUndefined(&result);
    F_DsMapCreate(result, nullptr, nullptr, buckets > 0 ? 1 : 0, &size);
    return result.v32;
}

void Fill(double map, Keys& keys) {
    MapCall call(map);
    RValue one = Number(1);
    for (const RValue& key : keys.values) call.Run(F_DsMapAdd, &key, &one, 3);
}

// Range 0: key count; range 1: bucket count (0 for the default 256).
// Buckets are chosen by hash & (count - 1), so counts are powers of two.
void BM_MapInsert(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        double map = CreateMap(static_cast<int32_t>(state.range(1)));
        Fill(map, keys);
        state.PauseTiming();
        DS_MapDestroyIndex(static_cast<int32_t>(map));
        state.ResumeTiming();
    }
    PerOp(state, state.range(0));
}

void BM_MapFind(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    double map = CreateMap(static_cast<int32_t>(state.range(1)));
    Fill(map, keys);
    MapCall call(map);
    for (auto _ : state)
        for (const RValue& key : keys.values) call.Run(F_DsMapFindValue, &key);
    DS_MapDestroyIndex(static_cast<int32_t>(map));
    PerOp(state, state.range(0));
}

// The find as bench/lua/ds.lua times it: in one filled map, the fastest of
// ten passes over all the keys, each timed alone by the process's CPU clock
// (std::clock, what Lua's os.clock reads). best_per_op is that pass's time
// per find.
void BM_MapFindBestOfTen(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    double map = CreateMap(static_cast<int32_t>(state.range(1)));
    Fill(map, keys);
    MapCall call(map);
    double best = 1e300;
    for (auto _ : state) {
        for (int pass = 0; pass < 10; ++pass) {
            const std::clock_t start = std::clock();
            for (const RValue& key : keys.values) call.Run(F_DsMapFindValue, &key);
            best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
    }
    DS_MapDestroyIndex(static_cast<int32_t>(map));
    state.counters["best_per_op"] = best / static_cast<double>(state.range(0));
}

void BM_MapDelete(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        double map = CreateMap(static_cast<int32_t>(state.range(1)));
        Fill(map, keys);
        MapCall call(map);
        state.ResumeTiming();
        for (const RValue& key : keys.values) call.Run(F_DsMapDelete, &key);
        state.PauseTiming();
        DS_MapDestroyIndex(static_cast<int32_t>(map));
        state.ResumeTiming();
    }
    PerOp(state, state.range(0));
}

void MapSizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 100000}) b->Args({n, 0});
    b->Args({1000, 1024});
    b->Args({100000, 131072});
    b->Args({1000000, 1048576});
}

BENCHMARK(BM_MapInsert)->Apply(MapSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFind)->Apply(MapSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFindBestOfTen)->Args({100000, 0})->Args({1000000, 1048576})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDelete)->Apply(MapSizes)->Unit(benchmark::kMillisecond);

void BM_StdMapInsert(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::string, double> map;
        for (const std::string& key : keys.texts) map.emplace(key, 1.0);
        benchmark::DoNotOptimize(map.size());
        state.PauseTiming();
        map = {};
        state.ResumeTiming();
    }
    PerOp(state, state.range(0));
}

void BM_StdMapFind(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    std::unordered_map<std::string, double> map;
    for (const std::string& key : keys.texts) map.emplace(key, 1.0);
    for (auto _ : state)
        for (const std::string& key : keys.texts) benchmark::DoNotOptimize(map.find(key));
    PerOp(state, state.range(0));
}

void BM_StdMapDelete(benchmark::State& state) {
    Keys& keys = KeysOf(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* map = new std::unordered_map<std::string, double>();
        for (const std::string& key : keys.texts) map->emplace(key, 1.0);
        state.ResumeTiming();
        for (const std::string& key : keys.texts) map->erase(key);
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    PerOp(state, state.range(0));
}

void StdSizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 100000, 1000000}) b->Arg(n);
}
BENCHMARK(BM_StdMapInsert)->Apply(StdSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapFind)->Apply(StdSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapDelete)->Apply(StdSizes)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Lists

constexpr int32_t kListSize = 1000000;

double CreateList() {
    RValue result;
    RValue_SetUndefined(&result);
    F_DsListCreate(result, nullptr, nullptr, 0, nullptr);
    return result.v32;
}

void DestroyList(double list) {
    RValue result, arg = Number(list);
    RValue_SetUndefined(&result);
    F_DsListDestroy(result, nullptr, nullptr, 1, &arg);
}

void BM_ListAppend(benchmark::State& state) {
    for (auto _ : state) {
        double list = CreateList();
        RValue args[2] = {Number(list), Number(0)};
        RValue result;
        RValue_SetUndefined(&result);
        for (int32_t i = 0; i < kListSize; ++i) {
            args[1].val = i;
            F_DsListAdd(result, nullptr, nullptr, 2, args);
        }
        state.PauseTiming();
        DestroyList(list);
        state.ResumeTiming();
    }
    PerOp(state, kListSize);
}
BENCHMARK(BM_ListAppend)->Unit(benchmark::kMillisecond);

void BM_ListRead(benchmark::State& state) {
    double list = CreateList();
    RValue args[2] = {Number(list), Number(0)};
    RValue result;
    RValue_SetUndefined(&result);
    for (int32_t i = 0; i < kListSize; ++i) {
        args[1].val = i;
        F_DsListAdd(result, nullptr, nullptr, 2, args);
    }
    double sum = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kListSize; ++i) {
            args[1].val = i;
            F_DsListFindValue(result, nullptr, nullptr, 2, args);
            sum += result.val;
        }
    }
    benchmark::DoNotOptimize(sum);
    DestroyList(list);
    PerOp(state, kListSize);
}
BENCHMARK(BM_ListRead)->Unit(benchmark::kMillisecond);

void BM_StdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> list;
        for (int32_t i = 0; i < kListSize; ++i) list.push_back(i);
        benchmark::DoNotOptimize(list.data());
    }
    PerOp(state, kListSize);
}
BENCHMARK(BM_StdVectorAppend)->Unit(benchmark::kMillisecond);

void BM_StdVectorRead(benchmark::State& state) {
    std::vector<double> list;
    for (int32_t i = 0; i < kListSize; ++i) list.push_back(i);
    double sum = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kListSize; ++i) {
            benchmark::DoNotOptimize(list.data());
            sum += list[i];
        }
    }
    benchmark::DoNotOptimize(sum);
    PerOp(state, kListSize);
}
BENCHMARK(BM_StdVectorRead)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Priority queues: N adds with scattered priorities, then N delete-min.

double Scattered(int32_t i) { return static_cast<double>((i * 7919) % 10007); }

void BM_PriorityPushPop(benchmark::State& state) {
    auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        F_DsPriorityCreate(result, nullptr, nullptr, 0, nullptr);
        RValue args[3] = {Number(result.v32), Number(0), Number(0)};
        for (int32_t i = 0; i < n; ++i) {
            args[1].val = i;
            args[2].val = Scattered(i);
            F_DsPriorityAdd(result, nullptr, nullptr, 3, args);
        }
        double sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            F_DsPriorityDeleteMin(result, nullptr, nullptr, 1, args);
            sum += result.val;
        }
        benchmark::DoNotOptimize(sum);
        F_DsPriorityDestroy(result, nullptr, nullptr, 1, args);
    }
    PerOp(state, 2 * state.range(0));
}
BENCHMARK(BM_PriorityPushPop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StdPriorityPushPop(benchmark::State& state) {
    auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::priority_queue<std::pair<double, double>, std::vector<std::pair<double, double>>,
                            std::greater<std::pair<double, double>>>
            queue;
        for (int32_t i = 0; i < n; ++i) queue.emplace(Scattered(i), i);
        double sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            sum += queue.top().second;
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
    PerOp(state, 2 * state.range(0));
}
BENCHMARK(BM_StdPriorityPushPop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
