// The application surface as the platform built-ins see it: its switches,
// its size and the window rectangle it is drawn into.
#pragma once
#include <cstdint>

// Draw the application surface to the window automatically.
void AppSurface_SetDrawEnabled(bool on);
// Enabled takes effect at the next room draw; turning it on remembers the
// current size to re-create it with.
void AppSurface_SetEnabled(bool on);
bool AppSurface_IsEnabled();
// The surface's size; false when there is no application surface now.
bool AppSurface_GetSize(int32_t* width, int32_t* height);
// Left, top, right, bottom of the window rectangle it is drawn into.
void GR_GetApplicationSurfaceRect(float rect[4]);
