// The instance arena hands out distinct aligned slots across chunks, reuses
// freed ones, and takes frees from other threads.
#include "Instance/Instance_Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(InstanceMemory, SlotsAreDistinctAlignedAndReused) {
    InstanceArena arena(500);
    EXPECT_EQ(arena.SlotBytes(), 512u);
    // More than one chunk's worth.
    const size_t count = InstanceArena::kChunkBytes / arena.SlotBytes() * 2 + 3;
    std::vector<char*> slots;
    for (size_t i = 0; i < count; ++i) {
        auto* slot = static_cast<char*>(arena.Alloc());
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % 64, 0u);
        std::memset(slot, static_cast<int>(i & 0xff), arena.SlotBytes());
        slots.push_back(slot);
    }
    std::vector<char*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], 512) << "slots overlap";
    // Every slot kept what was written into it.
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(slots[i][511], static_cast<char>(i & 0xff));

    // Freed slots come back before new memory is carved.
    const std::set<char*> freed = {slots[5], slots[count - 1], slots[1000]};
    for (char* slot : freed) arena.Free(slot);
    std::set<char*> again;
    for (size_t i = 0; i < freed.size(); ++i) again.insert(static_cast<char*>(arena.Alloc()));
    EXPECT_EQ(again, freed);
}

TEST(InstanceMemory, FreesFromAnotherThread) {
    InstanceArena arena(256);
    std::vector<void*> slots;
    for (int i = 0; i < 5000; ++i) slots.push_back(arena.Alloc());
    std::thread other([&] {
        for (size_t i = 0; i < slots.size(); i += 2) arena.Free(slots[i]);
    });
    std::vector<void*> more;
    for (int i = 0; i < 5000; ++i) more.push_back(arena.Alloc());
    other.join();
    std::set<void*> live(more.begin(), more.end());
    for (size_t i = 1; i < slots.size(); i += 2) live.insert(slots[i]);
    EXPECT_EQ(live.size(), more.size() + slots.size() / 2) << "a slot was handed out twice";
}

}  // namespace
