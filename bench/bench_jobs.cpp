// Job manager round trips and the integer-keyed map.
#include "HashMapInt.h"
#include "JobManager.h"
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

void Noop(void*) {}
// p must point to a live std::atomic<int>. Several workers can run this at once, so the add has to
// be atomic; relaxed order is enough because no other data is handed over through the counter.
void Increment(void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1, std::memory_order_relaxed); }

// One trivial job under a task token, waited for until the token is gone.
void BM_JobRoundTrip(benchmark::State& state) {
    JobManager jm;
    jm.Init();
    jm.StartThreads();
    for (auto _ : state) {
        int32_t token = jm.CreateTaskToken();
        jm.SubmitJob(&Noop, nullptr, token, nullptr, 0, false);
        // Submission comes before the release, so the job is already attached to the token when
        // the caller lets go of it. The loop below then spins without sleeping, which keeps
        // wake-up delay of this thread out of the figure.
        jm.ReleaseTaskToken(token);
        while (jm.AnyTokenAlive(&token, 1)) {
        }
    }
    state.counters["workers"] = jm.WorkerCount();
}
// Wall time is what counts here, since the job runs on another thread.
BENCHMARK(BM_JobRoundTrip)->UseRealTime();

// A batch of trivial jobs under one token, spread over the workers.
void BM_JobBatch(benchmark::State& state) {
    JobManager jm;
    jm.Init();
    jm.StartThreads();
    std::atomic<int> ran{0};
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int32_t token = jm.CreateTaskToken();
        for (int i = 0; i < jobs; ++i) jm.SubmitJob(&Increment, &ran, token, nullptr, 0, false);
        jm.ReleaseTaskToken(token);
        while (jm.AnyTokenAlive(&token, 1)) {
        }
    }
    // The rate is in jobs, not batches: 10 iterations of 1000 jobs count as 10,000 items.
    state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_JobBatch)->Arg(1000)->UseRealTime();

// Submission and completion on the main-thread queue (no thread hand-over).
void BM_MainThreadJobRoundTrip(benchmark::State& state) {
    JobManager jm;
    jm.Init();
    // StartThreads is not called in this benchmark. The last argument of SubmitJob is true, so the
    // job waits until RunMainThreadJobs runs it on this thread.
    for (auto _ : state) {
        int32_t token = jm.CreateTaskToken();
        jm.SubmitJob(&Noop, nullptr, token, nullptr, 0, true);
        jm.ReleaseTaskToken(token);
        jm.RunMainThreadJobs(1000000);
    }
}
BENCHMARK(BM_MainThreadJobRoundTrip);

std::vector<int32_t> Keys(int64_t n) {
    // The fixed seed gives the insert and find benchmarks the same keys for the same n. The cast
    // turns the upper half of the 32-bit range into negative keys, and duplicates are possible.
    std::mt19937 rng(12345);
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (auto& k : keys) k = static_cast<int32_t>(rng());
    return keys;
}

void BM_HashMapIntInsert(benchmark::State& state) {
    std::vector<int32_t> keys = Keys(state.range(0));
    for (auto _ : state) {
        // A fresh map per iteration puts its construction and destruction inside the measured
        // time.
        HashMapInt map;
        for (int32_t k : keys) map.Insert(k, k);
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashMapIntInsert)->Arg(64)->Arg(4096)->Arg(65536);

void BM_HashMapIntFind(benchmark::State& state) {
    std::vector<int32_t> keys = Keys(state.range(0));
    HashMapInt map;
    for (int32_t k : keys) map.Insert(k, k);
    for (auto _ : state) {
        int64_t sum = 0;
        // Find's result is dereferenced unchecked, which relies on every key having been inserted
        // above. The 64-bit sum cannot overflow: 65536 keys of magnitude up to 2^31 reach 2^47 at
        // most.
        for (int32_t k : keys) sum += *map.Find(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashMapIntFind)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
