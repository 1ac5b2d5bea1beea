#include "Run/Run_FrameServices.h"

// Stands in until saved games load: no load is ever pending.
void Run_ProcessPendingLoad() {}

#include "Run/Run_RoomServices.h"

// Stands in until saved games load: no load name is pending and a load
// request restores nothing.
char* g_pPendingLoadName = nullptr;
void Run_LoadGame(const char*) {}
