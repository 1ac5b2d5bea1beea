// The debug overlay's state read outside the overlay.
#pragma once
#include <cstdint>

// Allocated size (not count) of the overlay's table of debug references.
extern int32_t DebugRef_TableCapacity;
