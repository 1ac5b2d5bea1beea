// Stands in until the platform layer exists: messages go to the system log
// and settings are kept.
#include "IO/IO_Platform.h"

#include "Base/Debug_Console.h"

uint32_t g_PlatformOrientations = 15;

void Platform_SetHomeIndicatorDefer(bool) {}
void Platform_GameSetup() {}

#include "Run/Run_Services.h"

// Stands in until the window layer exists: messages arrive through the shell.
void ProcessMessages() {}
