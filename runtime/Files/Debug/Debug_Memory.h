// Memory figures for the memory report.
#pragma once
#include <cstdint>

// totalUsed: the system allocator's bytes in use minus the bytes lying free in
// the allocator's buckets and the value-cell pool; freeBytes: those free bytes;
// peak: the largest bytes in use.
void Debug_GetMemoryStats(int64_t* totalUsed, int64_t* freeBytes, int64_t* peak);
