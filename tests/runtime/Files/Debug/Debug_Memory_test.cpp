#include "Debug/Debug_Memory.h"
#include "MemoryManager.h"

#include <gtest/gtest.h>

// The start-up log prints these figures; the system allocator's own count may
// miss the engine's blocks (a sanitizer's malloc reads 0), which once made the
// bytes in use negative.
TEST(DebugMemory, TheFiguresCountALiveBlockAndAreNeverNegative) {
    constexpr int64_t kBlock = 4 << 20;
    void* block = MM_ALLOC(kBlock);
    ASSERT_NE(block, nullptr);
    int64_t used = 0, free = 0, peak = 0;
    Debug_GetMemoryStats(&used, &free, &peak);
    MM_FREE(block);
    EXPECT_GE(used, kBlock);
    EXPECT_GE(free, 0);
    EXPECT_GE(peak, used + free);
}
