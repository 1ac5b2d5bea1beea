// The graphics context of the game window as the start-up creates it.
#pragma once
#include <cstdint>

// The window the start-up created (null when headless).
extern void* g_pGameWindow;
// Creates the graphics context for the window; false when it cannot.
bool GR_D3D_Init(void* window, int32_t width, int32_t height, uint32_t displayFlags, int32_t, int32_t);
