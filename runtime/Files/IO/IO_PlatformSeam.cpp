// Stands in until the platform layer exists: messages go to the system log
// and settings are kept.
#include "IO/IO_Platform.h"

#include "Debug/Debug_Console.h"

uint32_t g_PlatformOrientations = 15;

void Platform_ShowMessage(const char* text) { LogConsole.Output("%s\n", text ? text : ""); }

void Platform_CreateExtensionObjects() {}

void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    uint32_t mask = (landscapeFlipped ? 1u : 0u) | (landscape ? 2u : 0u) | (portrait ? 4u : 0u) |
                    (portraitFlipped ? 8u : 0u);
    g_PlatformOrientations = mask != 0 ? mask : 15u;
}

int32_t Platform_GetDeviceKind() { return 0; }
void Platform_SetHomeIndicatorDefer(bool) {}
void Platform_GameSetup() {}

#include "Run/Run_Services.h"

// Stands in until the window layer exists: messages arrive through the shell.
void ProcessMessages() {}

// Stands in until the live-wallpaper link exists: no host to reach.
void Wallpaper_InitNetwork() {}

#include "Function/Quibo_Functions.h"

// Stands in until the device table exists: no model row, so 326 dots per inch
// for a device kind with bit 0 set and 163 otherwise.
float GetDisplayDPI() { return (Platform_GetDeviceKind() & 1) ? 326.0f : 163.0f; }
