// Buffer bookkeeping read outside the buffer subsystem.
#pragma once
#include <cstdint>

// Slots in the buffer handle table (the bound every buffer lookup checks).
extern int32_t Buffer_TableSize;
