// Stands in for the debugger link until it is built: no debug server runs,
// so nothing waits and no condition is evaluated.
#include "Debug/Debug_NetworkInterface.h"

int Debug_WaitWhilePaused() { return 0; }

double Debug_EvaluateCondition(const uint8_t*, int32_t) { return 1.0; }

bool Debug_HasServer() { return false; }
