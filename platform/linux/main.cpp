// The zentrik executable: the runtime with the compiled game linked in.
#include "Debug/Debug_Console.h"
#include "JobManager.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Timing.h"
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
    return 0;
}
