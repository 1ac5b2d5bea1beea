// HTTP over loopback: 200 GETs of 64 KiB in flight at once against the test
// server on 127.0.0.1, driven as frames drive them (the client's poll, then
// the asynchronous phase). Counters: requests per second, and the time one
// poll takes on average and at worst (a 60 Hz frame is 16,667 us), polled as
// fast as possible and once every 60th of a second, and at 60 Hz the poll's
// processor time per frame and per request (all polls of a batch over its
// requests). The server runs in a child process, so its threads cost the
// client nothing. Each benchmark runs against a server that keeps its
// connections open for the next request (keep_alive:1, connections reused
// from batch to batch) and one that closes every connection after its
// answer (keep_alive:0, a new connection per request).
#include "BenchMain.h"
#include "../tests/runtime/Files/IO/iPad/HttpTestServer.h"

#include "Base/LoadSave.h"
#include "IO/iPad/Http.h"
#include "Base/Run_Async.h"

#include <sys/wait.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRequests = 200;

// The calling thread's processor time in seconds: what a poll costs apart
// from the time other processes hold the processor.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int32_t CountDelivery(HTTP_REQ_CONTEXT* record, void* user, int32_t*) {
    if (record->m_httpStatus == 200 && record->m_size == 65536) ++*static_cast<int*>(user);
    return -1;
}

// The server in a child process until the pipe closes; its port.
struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
    int control = -1;
    explicit ServerProcess(bool keepAlive) {
        int toParent[2], toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(toParent[0]);
            close(toChild[1]);
            {
                httptest::Server server(keepAlive);
                const int p = server.Port();
                if (write(toParent[1], &p, sizeof p) != sizeof p) _exit(1);
                char byte;
                while (read(toChild[0], &byte, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(toParent[1]);
        close(toChild[0]);
        control = toChild[1];
        if (read(toParent[0], &port, sizeof port) != sizeof port) port = 0;
        close(toParent[0]);
    }
    ~ServerProcess() {
        close(control);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
};

void BM_LoopbackGets(benchmark::State& state) {
    setenv("NO_PROXY", "*", 1);
    ServerProcess server(state.range(0) != 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/size?65536";
    double pollSeconds = 0, worstPoll = 0;
    int64_t polls = 0, delivered = 0;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < kRequests; ++i) LoadSave_HttpGet(url.c_str(), &CountDelivery, nullptr, &done);
        do {
            const auto start = std::chrono::steady_clock::now();
            Http_Poll();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            pollSeconds += took;
            worstPoll = std::max(worstPoll, took);
            ++polls;
            HandleAsync();
        } while (Http_InFlight() > 0);
        if (done != kRequests) state.SkipWithError("a request failed");
        delivered += done;
    }
    state.SetItemsProcessed(delivered);
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    state.counters["poll_mean_us"] = polls ? pollSeconds / static_cast<double>(polls) * 1e6 : 0;
    state.counters["poll_worst_us"] = worstPoll * 1e6;
    state.counters["poll_share_of_60hz_frame_pct"] = polls ? pollSeconds / static_cast<double>(polls) / (1.0 / 60) * 100 : 0;
}
BENCHMARK(BM_LoopbackGets)->ArgName("keep_alive")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same load with the poll once every 60th of a second, as frames run it:
// the time each frame's poll takes, on average and at worst, with the first
// frame (which opens all 200 connections) counted apart.
void BM_LoopbackGetsAt60Hz(benchmark::State& state) {
    setenv("NO_PROXY", "*", 1);
    ServerProcess server(state.range(0) != 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/size?65536";
    double pollSeconds = 0, worstPoll = 0, firstPolls = 0, pollCpu = 0, allPollCpu = 0;
    int64_t polls = 0, delivered = 0, batches = 0;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < kRequests; ++i) LoadSave_HttpGet(url.c_str(), &CountDelivery, nullptr, &done);
        auto tick = std::chrono::steady_clock::now();
        bool first = true;
        do {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadSeconds();
            Http_Poll();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = ThreadSeconds() - cpuStart;
            allPollCpu += cpu;
            if (!first) pollCpu += cpu;
            if (first) {
                firstPolls += took;
                first = false;
            } else {
                pollSeconds += took;
                worstPoll = std::max(worstPoll, took);
                ++polls;
            }
            HandleAsync();
            tick += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(tick);
        } while (Http_InFlight() > 0);
        if (done != kRequests) state.SkipWithError("a request failed");
        delivered += done;
        ++batches;
    }
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    state.counters["frames_per_batch"] = batches ? static_cast<double>(polls + batches) / static_cast<double>(batches) : 0;
    state.counters["first_poll_us"] = batches ? firstPolls / static_cast<double>(batches) * 1e6 : 0;
    state.counters["poll_mean_us"] = polls ? pollSeconds / static_cast<double>(polls) * 1e6 : 0;
    state.counters["poll_worst_us"] = worstPoll * 1e6;
    state.counters["poll_share_of_60hz_frame_pct"] = polls ? pollSeconds / static_cast<double>(polls) / (1.0 / 60) * 100 : 0;
    state.counters["poll_cpu_mean_us"] = polls ? pollCpu / static_cast<double>(polls) * 1e6 : 0;
    state.counters["poll_cpu_per_request_us"] = delivered ? allPollCpu / static_cast<double>(delivered) * 1e6 : 0;
}
BENCHMARK(BM_LoopbackGetsAt60Hz)->ArgName("keep_alive")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
