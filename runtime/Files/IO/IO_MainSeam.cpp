// Stand-ins for the input layer's neighbours that are not built yet.
#include "IO/IO_Services.h"

#include "Run/Run_RoomServices.h"

// Stands in until the debug overlay exists: it never takes the keyboard or the mouse.
void DebugOverlay_AddInputCharacter(uint32_t) {}
void DebugOverlay_KeyEvent(const char*, bool) {}
bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }

// The window counts as visible: it is never hidden while the game runs.
bool Window_GetVisible() { return true; }
