#include "Debug_Memory.h"
#include "Code/VM_StackBlockPool.h"
#include "Instance/Instance_ObjectPool.h"
#include "MemoryManager.h"
#include <algorithm>
#include <malloc.h>

void Debug_GetMemoryStats(int64_t* totalUsed, int64_t* freeBytes, int64_t* peak) {
    struct mallinfo2 info = mallinfo2();
    // The system allocator's figure counts only its main arena (and reads 0
    // where malloc is replaced, as under the address sanitizer); the engine's
    // own system allocations (its large blocks and the value-stack chunks)
    // are a floor, so the pooled bytes, which lie inside them, never exceed it.
    const int64_t engine = MemoryManager::GetStats().bytesInUse +
                           (VM_StackBlockPool_FreeBlocks() + VM_StackBlockPool_UsedBlocks()) * kVMStackBlockBytes;
    const int64_t inUse = std::max(static_cast<int64_t>(info.uordblks + info.hblkhd), engine);
    const int64_t pooled = MemoryManager::GetBucketFreeBytes() + RValuePool::GetFreeBytes();
    *totalUsed = inUse - pooled;
    *freeBytes = pooled;
    // The system allocator keeps no high-water mark; the allocator's own peak
    // (every engine block is one of its large blocks or lies in one) stands for it.
    *peak = std::max(MemoryManager::GetStats().peakBytes, inUse);
}
