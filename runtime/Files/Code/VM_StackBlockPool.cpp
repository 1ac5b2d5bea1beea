#include "VM_StackBlockPool.h"

// Stands in until the interpreter's stack-block pool exists: it holds no blocks.
int64_t VM_StackBlockPool_FreeBlocks() { return 0; }
