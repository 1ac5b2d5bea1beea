// Stands in until the debug overlay exists: its reference table is unallocated.
#include "Debug/Debug_Overlay.h"

int32_t DebugRef_TableCapacity = 0;

#include "Run/Run_Services.h"

// Stand in until the debugger link and the profiler exist: no link, nobody
// to wait for, nothing to profile.
void Debug_InitRemoteInterface() {}
bool Debug_WaitForDebugger() { return false; }
void Profiler_Init(const char*, int32_t) {}
void Profiler_WriteDump(const char*) {}

#include "Run/Run_RoomServices.h"

// Stand in until the debugger link exists: no messages go anywhere, no
// request is pending and scripts are never halted.
void Debug_PostMessage(int32_t, const char*, ...) {}
void Debug_ResetRequest() {}
bool Debug_ScriptHalted() { return false; }

// Stand in until the debug overlay exists: no frame to begin or end, nothing
// to time.
void DebugOverlay_Init() {}
void DebugOverlay_StartFrame() {}
void DebugOverlay_EndFrame() {}
void DebugOverlay_BeginTimingBar(const char*, uint32_t) {}
void DebugOverlay_EndTimingBar() {}
