#include "Run/Run_RoomServices.h"

// Stand in until layer effects exist: no effect layers to notify.
void EffectsManager_Init() {}
void EffectsManager_NotifyLayers(CRoom*, const char*) {}
void EffectsManager_Shutdown() {}
