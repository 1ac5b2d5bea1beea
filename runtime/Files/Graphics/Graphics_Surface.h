// Surface bookkeeping read outside the renderer.
#pragma once
#include <cstdint>

// The counter new surface ids are taken from.
extern int32_t Surface_NextId;
// Frees every surface (display reset, graphics shutdown).
void Surface_FreeAll();
