// The window layer: the game window's size as the window-creation step sets it.
#pragma once
#include <cstdint>

// The window the start-up created (null on this platform: the shell owns it).
extern void* g_pGameWindow;
// The window size in pixels.
int32_t Window_GetWidth();
int32_t Window_GetHeight();
// An IEEE 754 half-precision value as a float, exactly (signed zeros,
// subnormals, infinities and NaNs carrying their fraction included).
float Half_ToFloat(uint16_t half);
