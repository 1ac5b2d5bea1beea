// Stands in until the debug overlay exists: its reference table is unallocated.
#include "Debug/Debug_Overlay.h"

int32_t DebugRef_TableCapacity = 0;
