// The interpreter's pool of 32768-byte value-stack blocks.
#pragma once
#include <cstdint>

// Number of blocks lying free in the pool.
int64_t VM_StackBlockPool_FreeBlocks();
