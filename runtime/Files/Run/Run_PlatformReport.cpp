/*
 * Hands the platform layer a table of callbacks, through which it reaches the console, runtime
 * errors and memory figures.
 */
#include "Run/Run_PlatformReport.h"

#include "Base/VM_ExecError.h"
#include "Code/VM_StackBlockPool.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Memory.h"
#include "Platform_Report.h"

namespace {

// A script stack block is 32 KiB.
constexpr int64_t kStackBlockBytes = 32768;

// Passing the text as an argument keeps a percent sign in it from being read as a format.
void LogLine(const char* text) { LogConsole.Output("%s", text); }
void Raise(const char* text) { RuntimeError_Printf("%s", text); }
int64_t StackBlockFreeBytes() { return VM_StackBlockPool_FreeBlocks() * kStackBlockBytes; }

}  // namespace

void Runner_InstallPlatformReporting() {
    PlatformReportHooks hooks;
    hooks.log = &LogLine;
    hooks.raise = &Raise;
    hooks.pooledFreeBytes = &StackBlockFreeBytes;
    hooks.memoryFigures = &Debug_GetMemoryStats;
    Platform_SetReportHooks(hooks);
}
