// The runner's state.
#include "Base/Run_Main.h"

// Constant initialisers, so these values hold before any dynamic initialiser runs.
bool GameRunning = false;
bool g_RunnerHeadless = false;
bool WaitingForDebugger = false;
int32_t g_GameEndExitCode = 0;
