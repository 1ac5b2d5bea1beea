#include "VM_ExecError.h"
#include "Debug/Debug_Console.h"
#include "MainThread.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace {
std::atomic<bool> g_OffThreadError{false};
}

bool RuntimeError_OffThreadFlag() { return g_OffThreadError.load(); }
void RuntimeError_ClearOffThreadFlag() { g_OffThreadError.store(false); }

// Stands in for the full runtime error report until script exceptions exist.
void RuntimeError_Print(const char* message) {
    if (!Thread_IsMainThread()) {
        LogConsole.Output("ERROR (off main thread): %s\n", message);
        g_OffThreadError.store(true);
        return;
    }
    throw std::runtime_error(message);
}

void RuntimeError_Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RuntimeError_Print(text);
}
