// Surface bookkeeping read outside the renderer.
#pragma once
#include <cstdint>

// The counter new surface ids are taken from.
extern int32_t Surface_NextId;
// Frees every surface (display reset, graphics shutdown).
void Surface_FreeAll();
// While a surface is the render target: its size and its GPU texture's size.
// False while drawing goes elsewhere.
bool Surface_GetBoundTargetSize(int32_t* width, int32_t* height, int32_t* textureWidth, int32_t* textureHeight);
// The rectangle of the window the application surface is drawn into.
void GR_GetApplicationSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
