// Stands in until the debugger link exists: each call logs its line.
#include "Debug/Debug_Network.h"

#include "Debug/Debug_Console.h"

void ProcessDebugPacket(DebugSender*, IBuffer*, const uint8_t*, int32_t size) {
    LogConsole.Output("ProcessDebugPacket: %d bytes\n", size);
}

void Debug_SetConnected(int32_t flag) {
    LogConsole.Output(flag ? "Debugger connected\n" : "Debugger disconnected\n");
}

void Debug_ResetSession() { LogConsole.Output("Debug_ResetSession\n"); }
void Debug_SetPaused(int32_t flag) { LogConsole.Output("Debug_SetPaused %d\n", flag); }
void DebuggerDestroyIPSocket() { LogConsole.Output("DebuggerDestroyIPSocket %d\n", -1); }
