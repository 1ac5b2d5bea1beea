// The window layer: the caption (also the dialogs' title), the window size and
// cursor, and the answers to window requests on a platform whose program owns
// one full-screen view; beside it the device's unique identifier text and the
// half-precision float conversion.
#pragma once
#include <cstdint>

// The caption, the runtime's own (kRuntimeCaption) from the interaction
// registrar on; never null.
extern const char* WindowCaption;
inline constexpr char kRuntimeCaption[] = "Made with Zentrik";
// A null or empty text gives the empty caption. The platform's caption hook
// (the window title when there is a window) hears every change.
void Window_SetCaption(const char* text);
const char* Window_GetCaption();
extern void (*g_PlatformSetCaption)(const char* text);

// The window the start-up created (null on this platform: the shell owns it).
extern void* g_pGameWindow;
// The display and window settings that the display built-ins keep and the
// drawing reads: vector-sprite anti-aliasing and the window colour (the size
// bounds are the window layer's, GR_SetWindowMinWidth...).
struct DisplaySettings {
    bool vectorAntialias = false;
    float vectorAntialiasLevel = 1.0f;
    uint32_t windowColour = 0xFF000000u;  // with alpha 0xff; black at start
};
extern DisplaySettings g_DisplaySettings;

// The game's window size as the window-creation step set it.
int32_t Window_GetWidth();
int32_t Window_GetHeight();
// Stored only: this platform shows no cursor of its own.
void Window_SetCursor(int32_t cursor);
int32_t Window_GetCursorSetting();

// The device's identifier as a new UTF-8 text the caller frees
// (MemoryManager::Free).
char* Device_GetUniqueId();

// An IEEE 754 half-precision value as a float, exactly (subnormals, signed
// zeros, infinities and NaNs with their fraction included).
float Half_ToFloat(uint16_t half);

// Whether the window is visible (the mouse phase runs only then). The window
// is never hidden while the game runs.
bool Window_GetVisible();
