// Stands in until input exists: the setting is kept and nothing reads it yet.
#include "IO/IO_Main.h"

#include "Base/IniFile.h"

int g_ClickOnTap = 0;

void IO_ApplyIniOptions(IniFile* ini) {
    g_ClickOnTap = ini != nullptr ? ini->GetInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0) : 0;
}

#include "Run/Run_Services.h"

// Stand in until input exists: nothing to start or end.
void IO_Init() {}
void IO_End() {}

#include "Run/Run_RoomServices.h"

// Stand in until input exists: no per-room state, no gamepads, no cursor.
void IO_ResetRoomState() {}
void Gamepad_PostDiscovered() {}
void Window_SetCursor(int32_t) {}
