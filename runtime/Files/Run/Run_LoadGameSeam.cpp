// Stands in until saved games are loaded: no load is ever pending and a
// load request restores nothing.
#include "Run/Run_RoomServices.h"

char* g_pPendingLoadName = nullptr;

void Run_LoadGame(const char*) {}
