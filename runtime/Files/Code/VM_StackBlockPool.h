// The interpreter's pool of 32768-byte value-stack blocks, carved from
// chunks of 1 MiB + 32 KB + 16 bytes (31 blocks each), under "BucketMutex".
#pragma once
#include <cstdint>

constexpr int32_t kVMStackBlockBytes = 32768;

// A block from the free list (a new chunk when it is empty).
uint8_t* VM_StackBlockPool_Take();
// Puts a block of one of the pool's chunks back on the free list; any other
// block goes back to the memory manager.
void VM_StackBlockPool_Give(uint8_t* block);
// Number of blocks lying free in the pool, and in use.
int64_t VM_StackBlockPool_FreeBlocks();
int64_t VM_StackBlockPool_UsedBlocks();
// Stops the program when a free block lies outside every chunk.
void VM_StackBlockPool_Check();
