// The debugger link's services the interpreter's break instruction and
// stepping call.
#pragma once
#include <cstdint>

// Blocks until the debugger resumes the game; 1 when it asked for a step.
int Debug_WaitWhilePaused();
// The value of a breakpoint's condition block (bytecode with its fix-up
// lists): a number result as a double, any other result 0. A condition that
// cannot be read or run sets the evaluation-failed flag.
double Debug_EvaluateCondition(const uint8_t* condition, int32_t size);
// True while a debug server runs (the game was started under the debugger).
bool Debug_HasServer();
// With a debugger connected: pauses with the text as the last error until
// the debugger resumes, and answers true (no error box is shown then).
bool Debug_PauseOnError(const char* text);
// The debugger's watch context (the watch instance), null until the first
// watch ran: the collector keeps it as one of its extra roots.
class CObjectBase;
CObjectBase* Debug_GetWatchContext();
// Lets go of the watch context at the game's end: it is no longer a root, so
// the next collection frees it, and the next watch makes a new one.
void Debug_ReleaseWatchContext();
