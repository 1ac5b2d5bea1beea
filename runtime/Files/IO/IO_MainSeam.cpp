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

// Stands in until views map window positions: a window pixel is a room pixel.
void GR_WindowToRoom(float windowX, float windowY, float* roomX, float* roomY) {
    *roomX = windowX;
    *roomY = windowY;
}
// Stands in until views exist: no view lies under any window point.
int32_t View_FindAtWindowPos(int32_t, int32_t) { return -1; }
// Stands in until views map window positions: a window pixel is a room pixel.
void View_WindowToRoom(int32_t, float windowX, float windowY, float* roomX, float* roomY) {
    *roomX = windowX;
    *roomY = windowY;
}
