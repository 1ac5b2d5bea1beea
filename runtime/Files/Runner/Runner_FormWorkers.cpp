// The loader's helper threads: made at the first split load and kept, asleep
// between loads. Parts are handed out one at a time from a shared counter, so
// a thread that the system holds up leaves its share to the others.
#include "Runner/Runner_FormWorkers.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace FormWorkers {
namespace {

// Half a megabyte of bytecode is walked in about a fifth of a millisecond:
// well above what waking a thread costs.
constexpr uint64_t kDefaultGrain = 512u << 10;
constexpr uint32_t kPartsPerProcessor = 4;
constexpr uint32_t kMaxThreads = 16;

std::atomic<uint64_t> s_grain{kDefaultGrain};

uint32_t ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count < 1 ? 1 : static_cast<uint32_t>(count);
}

struct Pool {
    pid_t pid = 0;
    uint32_t processors = 1;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    // The job on offer; workers join it only while it is open.
    uint64_t generation = 0;
    bool open = false;
    uint32_t active = 0;  // workers inside the job
    uint32_t parts = 0;
    Work work = nullptr;
    void* context = nullptr;
    std::atomic<uint32_t> next{0};

    void Take(Work w, void* c, uint32_t n) {
        for (uint32_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < n;) w(part, c);
    }

    void Serve() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [&] { return generation != seen; });
            seen = generation;
            if (!open) continue;
            ++active;
            const Work w = work;
            void* const c = context;
            const uint32_t n = parts;
            held.unlock();
            Take(w, c, n);
            held.lock();
            if (--active == 0) idle.notify_one();
        }
    }

    void Grow(uint32_t wanted) {
        while (threads.size() < wanted) {
            try {
                threads.emplace_back([this] { Serve(); });
            } catch (...) {
                return;  // fewer helpers: the calling thread does the rest
            }
            pthread_setname_np(threads.back().native_handle(), "zk-load");
            threads.back().detach();
        }
    }
};

// Made once per process: a child made by fork has none of its parent's
// threads, so it makes its own (the parent's record is left as it is).
Pool& ThePool() {
    static Pool* pool = nullptr;
    const pid_t pid = getpid();
    if (pool == nullptr || pool->pid != pid) {
        pool = new Pool();
        pool->pid = pid;
        pool->processors = ProcessorCount();
    }
    return *pool;
}

}  // namespace

uint32_t Parts(uint64_t bytes) {
    const uint32_t processors = ThePool().processors;
    if (processors <= 1) return 1;
    const uint64_t grain = s_grain.load(std::memory_order_relaxed);
    const uint64_t wanted = bytes / (grain ? grain : 1);
    const uint64_t most = static_cast<uint64_t>(processors) * kPartsPerProcessor;
    return static_cast<uint32_t>(wanted < 1 ? 1 : wanted > most ? most : wanted);
}

void Run(uint32_t parts, Work work, void* context) {
    if (parts <= 1) {
        if (parts == 1) work(0, context);
        return;
    }
    Pool& pool = ThePool();
    uint32_t helpers = pool.processors - 1;
    if (helpers > parts - 1) helpers = parts - 1;
    if (helpers > kMaxThreads - 1) helpers = kMaxThreads - 1;
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.Grow(helpers);
        pool.work = work;
        pool.context = context;
        pool.parts = parts;
        pool.next.store(0, std::memory_order_relaxed);
        pool.open = true;
        ++pool.generation;
    }
    pool.wake.notify_all();
    pool.Take(work, context, parts);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.open = false;
    pool.idle.wait(held, [&] { return pool.active == 0; });
}

void SetGrain(uint64_t bytes) { s_grain.store(bytes ? bytes : kDefaultGrain, std::memory_order_relaxed); }

}  // namespace FormWorkers
