// Stands in for the runner's state until the runner and its game clock exist.
#include "Run/Run_Main.h"

bool GameRunning = false;
bool g_RunnerHeadless = false;
bool WaitingForDebugger = false;
int32_t g_GameEndExitCode = 0;

double FrameClock_GetFPS() { return 30.0; }
