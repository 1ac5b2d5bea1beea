// Stands in until the platform layer exists: the message goes to the log only.
#include "IO/IO_Platform.h"
#include "Debug/Debug_Console.h"

void Platform_ShowMessage(const char* text) { LogConsole.Output("%s\n", text ? text : ""); }
