#include "Run/Run_Services.h"

// Stand in until the debugger link exists: no link, nobody to wait for.
void Debug_InitRemoteInterface() {}
bool Debug_WaitForDebugger() { return false; }

#include "Run/Run_RoomServices.h"

// Stand in until the debugger link exists: no messages go anywhere, no
// request is pending and scripts are never halted.
void Debug_PostMessage(int32_t, const char*, ...) {}
void Debug_ResetRequest() {}
bool Debug_ScriptHalted() { return false; }
