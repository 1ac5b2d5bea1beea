// The value-stack block pool: chunks filled with 0x78, their first block
// aligned to 32 KB, a free list threaded through the free blocks.
#include "Code/VM_StackBlockPool.h"

#include "MemoryManager.h"
#include "Platform/JobManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Take pops a block off the free list and Give pushes it back, both under one lock; a free block's
// first bytes hold the pointer to the next. A chunk is added when the list is empty and stays
// allocated. The counts cover the pool's own blocks alone, so free plus used is 31 per chunk.
constexpr size_t kChunkBytes = (1u << 20) + kVMStackBlockBytes + 16;
constexpr int32_t kBlocksPerChunk = 31;

struct PoolState {
    std::vector<uint8_t*> chunks;  // each chunk's first aligned block
    uint8_t* freeList = nullptr;
    int64_t used = 0;
    int64_t free = 0;
};
PoolState s_pool;

Mutex* PoolLock() {
    // Never deleted, so the lock still works while static objects are destroyed at exit.
    static Mutex* lock = new Mutex("BucketMutex");
    return lock;
}

bool InPoolLocked(const uint8_t* block) {
    for (uint8_t* first : s_pool.chunks)
        if (block >= first && block < first + kBlocksPerChunk * kVMStackBlockBytes) return true;
    return false;
}

void AddChunkLocked() {
    auto* chunk = static_cast<uint8_t*>(std::malloc(kChunkBytes));
    if (!chunk) {
        std::fprintf(stderr, "Out of memory for the interpreter's value stack\n");
        std::abort();
    }
    std::memset(chunk, 0x78, kChunkBytes);
    const auto address = reinterpret_cast<uintptr_t>(chunk);
    // Rounding up skips at most 32767 bytes, and the 31 blocks take 1015808, which fits the
    // chunk's 1081360.
    auto* first = reinterpret_cast<uint8_t*>((address + kVMStackBlockBytes - 1) & ~uintptr_t(kVMStackBlockBytes - 1));
    s_pool.chunks.push_back(first);
    // Runs from the last block down, so the chunk's lowest block is taken first.
    for (int32_t i = kBlocksPerChunk - 1; i >= 0; --i) {
        uint8_t* block = first + i * kVMStackBlockBytes;
        std::memcpy(block, &s_pool.freeList, sizeof(uint8_t*));
        s_pool.freeList = block;
        ++s_pool.free;
    }
}

}  // namespace

uint8_t* VM_StackBlockPool_Take() {
    MutexLock lock(PoolLock());
    if (!s_pool.freeList) AddChunkLocked();
    uint8_t* block = s_pool.freeList;
    // The block keeps its old link and its last user's bytes; the 0x78 fill happens once per
    // chunk.
    std::memcpy(&s_pool.freeList, block, sizeof(uint8_t*));
    --s_pool.free;
    ++s_pool.used;
    return block;
}

void VM_StackBlockPool_Give(uint8_t* block) {
    {
        // This scope releases the lock before MemoryManager::Free runs.
        MutexLock lock(PoolLock());
        if (InPoolLocked(block)) {
            std::memcpy(block, &s_pool.freeList, sizeof(uint8_t*));
            s_pool.freeList = block;
            --s_pool.used;
            ++s_pool.free;
            return;
        }
    }
    MemoryManager::Free(block);
}

int64_t VM_StackBlockPool_FreeBlocks() {
    MutexLock lock(PoolLock());
    return s_pool.free;
}

int64_t VM_StackBlockPool_UsedBlocks() {
    MutexLock lock(PoolLock());
    return s_pool.used;
}

void VM_StackBlockPool_Check() {
    MutexLock lock(PoolLock());
    for (uint8_t* block = s_pool.freeList; block; std::memcpy(&block, block, sizeof(uint8_t*))) {
        // Tested before the loop step reads the block's link, so a stray pointer is not followed.
        if (!InPoolLocked(block)) {
            std::fprintf(stderr, "The value-stack pool's free list holds a block outside its chunks\n");
            std::abort();
        }
    }
}
