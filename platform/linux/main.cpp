// The zentrik executable: the runtime with the compiled game linked in.
#include "Debug/Debug_Console.h"
#include "JobManager.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Timing.h"
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
void PrintHelp() {
    std::printf(
        "Usage: zentrik [options]\n"
        "Runs the Zentrik game from its bundle folder.\n\n"
        "Options:\n"
        "  --help       show this text and exit\n");
}

void PrintFigure(void*, const char* name, int64_t value) {
    LogConsole.Output("  %s = %lld bytes\n", name, static_cast<long long>(value));
}

std::atomic<int> g_JobsRun{0};
void CountJob(void*) { g_JobsRun.fetch_add(1); }
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp();
            return 0;
        }
    }
    MemoryManager::Init();
    Thread_MarkMainThread();
    LogConsole.Output("Zentrik runtime starting\n");

    // Start-up of the foundation: the job manager and its workers.
    JobManager* jobs = new JobManager();
    jobs->Init();
    jobs->StartThreads();
    LogConsole.Output("Job manager: %d worker threads\n", jobs->WorkerCount());

    int32_t token = jobs->CreateTaskToken();
    for (int i = 0; i < 16; ++i) jobs->SubmitJob(&CountJob, nullptr, token, nullptr, 0, i % 4 == 0);
    jobs->ReleaseTaskToken(token);
    int64_t start = Timing_Time();
    while (jobs->AnyTokenAlive(&token, 1) && Timing_Time() - start < 2000000) jobs->RunMainThreadJobs(1000);
    LogConsole.Output("Ran %d jobs in %lld us\n", g_JobsRun.load(), static_cast<long long>(Timing_Time() - start));

    LogConsole.Output("Memory:\n");
    MemoryManager::DumpMemory(&PrintFigure, nullptr, 1);

    jobs->StopThreads();
    delete jobs;
    LogConsole.Output("Zentrik runtime stopped\n");
    return 0;
}
