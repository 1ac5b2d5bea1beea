#include "Debug_Memory.h"
#include "Instance/Instance_ObjectPool.h"
#include "MemoryManager.h"
#include <malloc.h>

void Debug_GetMemoryStats(int64_t* totalUsed, int64_t* freeBytes, int64_t* peak) {
    struct mallinfo2 info = mallinfo2();
    int64_t inUse = static_cast<int64_t>(info.uordblks + info.hblkhd);
    int64_t pooled = MemoryManager::GetBucketFreeBytes() + RValuePool::GetFreeBytes();
    *totalUsed = inUse - pooled;
    *freeBytes = pooled;
    // The system allocator keeps no high-water mark; the allocator's own peak
    // (every engine block is one of its large blocks or lies in one) stands for it.
    int64_t managerPeak = MemoryManager::GetStats().peakBytes;
    *peak = managerPeak > inUse ? managerPeak : inUse;
}
