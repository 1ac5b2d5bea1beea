// The allocator's size-class buckets. This executable is built without
// sanitizers and with buckets available; each test enables them first.
#include "MemoryManager.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SizeClass {
    // Capacity of one block. In the rows below pageSize is always size * blocksPerPage + 2 * size
    // + 16, for example 16 * 16383 + 32 + 16 = 262176.
    size_t size;
    size_t pageSize;
    int64_t blocksPerPage;
};
// Ordered by size, because the routing test picks its row by index. The sizes jump from 512 to
// 16384 with nothing between.
constexpr SizeClass kClasses[] = {
    {8, 131096, 16383},  {16, 262176, 16383},  {32, 262192, 8191},   {64, 524368, 8191},
    {128, 524432, 4095}, {256, 1048848, 4095}, {512, 2097680, 4095}, {16384, 278544, 15},
};

// Checks the half-open range [from, to), so an empty range passes without reading the block.
bool AllBytes(const void* block, size_t from, size_t to, unsigned char value) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = from; i < to; ++i)
        if (p[i] != value) return false;
    return true;
}

// Made during static initialisation, before start-up enables the buckets.
struct EarlyBlocks {
    unsigned char* small;
    unsigned char* exact;
    // Runs as g_early is constructed, ahead of any SetUp. The 16384-byte request matches a class
    // size exactly, so only its early timing keeps it out of a bucket.
    EarlyBlocks() {
        small = static_cast<unsigned char*>(MM_ALLOC(12));
        exact = static_cast<unsigned char*>(MM_ALLOC(16384));
        std::memset(small, 0x3C, 12);
    }
} g_early;

struct Buckets : ::testing::Test {
    // Runs before each test in the same process, so Init is called repeatedly and blocks, pages
    // and counters carry over. That is why the tests compare differences rather than absolute
    // totals.
    void SetUp() override { MemoryManager::Init(); }
};

}  // namespace

TEST_F(Buckets, BlocksMadeBeforeStartUpAreLargeBlocksAndStillResizeAndFree) {
    // IsAllocated tells the two kinds of block apart throughout these tests: true for a large
    // block, false for one that came from a bucket.
    EXPECT_TRUE(MemoryManager::IsAllocated(g_early.small));
    EXPECT_TRUE(MemoryManager::IsAllocated(g_early.exact));
    // Its usable size is its length (12), so 16 bytes move it into a bucket.
    auto* moved = static_cast<unsigned char*>(MM_REALLOC(g_early.small, 16));
    ASSERT_NE(moved, g_early.small);
    EXPECT_FALSE(MemoryManager::IsAllocated(moved));
    EXPECT_TRUE(AllBytes(moved, 0, 12, 0x3C));
    EXPECT_TRUE(AllBytes(moved, 12, 16, 0));
    MM_FREE(moved);

    // Taken after the resize above, so the difference covers the release of the 16384-byte block
    // alone.
    MemoryManager::Stats before = MemoryManager::GetStats();
    MM_FREE(g_early.exact);
    MemoryManager::Stats after = MemoryManager::GetStats();
    EXPECT_EQ(before.bytesInUse - after.bytesInUse, 16384);
    EXPECT_EQ(before.liveBlocks - after.liveBlocks, 1);
}

TEST_F(Buckets, RequestsAreRoutedBySize) {
    // sizeClass is an index into kClasses, and -1 means a large block. Sizes are rounded up to a
    // class only as far as 512; above that, 16384 alone has a bucket, and its neighbours 16383 and
    // 16385 do not.
    struct Case { size_t size; int sizeClass; } cases[] = {
        {1, 0},   {8, 0},   {9, 1},   {16, 1},   {17, 2},      {32, 2},   {33, 3},      {64, 3},
        {65, 4},  {128, 4}, {129, 5}, {256, 5},  {257, 6},     {512, 6},  {513, -1},    {1000, -1},
        {16383, -1}, {16384, 7}, {16385, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        int64_t free0 = MemoryManager::GetBucketFreeBytes();
        MemoryManager::Stats s0 = MemoryManager::GetStats();
        void* p = MM_ALLOC(c.size);
        int64_t free1 = MemoryManager::GetBucketFreeBytes();
        MemoryManager::Stats s1 = MemoryManager::GetStats();
        if (c.sizeClass < 0) {
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
            EXPECT_EQ(free1, free0);
            // A large block is counted at the length requested, not at a rounded one.
            EXPECT_EQ(s1.bytesInUse - s0.bytesInUse, static_cast<int64_t>(c.size));
            MM_FREE(p);
            EXPECT_EQ(MemoryManager::GetStats().bytesInUse, s0.bytesInUse);
            continue;
        }
        const SizeClass& k = kClasses[c.sizeClass];
        int64_t size = static_cast<int64_t>(k.size);
        EXPECT_FALSE(MemoryManager::IsAllocated(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % k.size, 0u);
        // A page counts as one live block, and blocks handed out from it do not change that count.
        // A 1-byte request that opens a page adds 131096 bytes in use and 16382 * 8 = 131056 free
        // bytes, since one block is already taken.
        if (s1.liveBlocks != s0.liveBlocks) {  // the bucket took a new page
            EXPECT_EQ(s1.bytesInUse - s0.bytesInUse, static_cast<int64_t>(k.pageSize));
            EXPECT_EQ(free1 - free0, (k.blocksPerPage - 1) * size);
        } else {
            EXPECT_EQ(s1.bytesInUse, s0.bytesInUse);
            EXPECT_EQ(free1 - free0, -size);
        }
        MM_FREE(p);
        // The release gives back the whole class size: freeing a 9-byte request returns 16 bytes.
        EXPECT_EQ(MemoryManager::GetBucketFreeBytes() - free1, size);
    }
}

TEST_F(Buckets, ResizeTakesTheClassSizeAsTheOldSize) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(12));
    // Writes past the 12 bytes requested but stays inside the 16-byte block. The extra four bytes
    // let the later checks show how much a resize copies.
    std::memset(p, 0x11, 16);
    EXPECT_EQ(MM_REALLOC(p, 16), p);

    auto* q = static_cast<unsigned char*>(MM_REALLOC(p, 12));  // old size counts as 16
    ASSERT_NE(q, p);
    EXPECT_TRUE(AllBytes(q, 0, 12, 0x11));

    std::memset(q, 0x22, 16);
    // All 16 bytes of the old block are carried over, including the four beyond the 12 requested,
    // and only bytes 16 to 19 are cleared.
    auto* r = static_cast<unsigned char*>(MM_REALLOC(q, 20));
    ASSERT_NE(r, q);
    EXPECT_TRUE(AllBytes(r, 0, 16, 0x22));
    EXPECT_TRUE(AllBytes(r, 16, 20, 0));
    MM_FREE(r);
}

TEST_F(Buckets, AlignedRequestFromABucketIsTheBucketBlock) {
    // 100 + 63 bytes come from the 256 class, whose blocks are 256-aligned.
    auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(100, 64, __FILE__, __LINE__));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    EXPECT_FALSE(MemoryManager::IsAllocated(p));
    // Fills the whole 256-byte block, not just the 100 bytes requested, so the resize to 400 must
    // copy 256 bytes and clear the remaining 144.
    std::memset(p, 0x33, 256);
    auto* q = static_cast<unsigned char*>(MM_REALLOC(p, 400));
    EXPECT_TRUE(AllBytes(q, 0, 256, 0x33));
    EXPECT_TRUE(AllBytes(q, 256, 400, 0));
    MM_FREE(q);
}

TEST_F(Buckets, FreshPagesHandOutDescendingAlignedBlocksOfTheFillByte) {
    for (const SizeClass& k : kClasses) {
        SCOPED_TRACE(testing::Message() << "class " << k.size);
        // Must not grow inside the loops: global new shares this allocator, so a reallocation
        // could take a bucket block or raise liveBlocks and be mistaken for a new page.
        std::vector<unsigned char*> blocks;
        // Room for every block the free lists can hold, then one new page.
        blocks.reserve(static_cast<size_t>(MemoryManager::GetBucketFreeBytes() / static_cast<int64_t>(k.size) +
                                           k.blocksPerPage));
        // Take blocks until the bucket makes a new page, then the rest of that page.
        size_t first;
        for (;;) {
            int64_t pages = MemoryManager::GetStats().liveBlocks;
            blocks.push_back(static_cast<unsigned char*>(MM_ALLOC(k.size)));
            if (MemoryManager::GetStats().liveBlocks != pages) break;
        }
        // The block that raised liveBlocks is the first of the new page, so one fewer than
        // blocksPerPage remains to be taken.
        first = blocks.size() - 1;
        for (int64_t i = 1; i < k.blocksPerPage; ++i) blocks.push_back(static_cast<unsigned char*>(MM_ALLOC(k.size)));

        bool descending = true, aligned = true, filled = true;
        for (size_t i = first; i < blocks.size(); ++i) {
            if (i > first) descending &= blocks[i] + k.size == blocks[i - 1];
            aligned &= reinterpret_cast<uintptr_t>(blocks[i]) % k.size == 0;
            // The first pointer's worth of bytes is left out of the comparison. With 8-byte
            // pointers the range for class 8 is empty and passes trivially.
            filled &= AllBytes(blocks[i], sizeof(void*), k.size, 0x78);
        }
        EXPECT_TRUE(descending);
        EXPECT_TRUE(aligned);
        EXPECT_TRUE(filled);
        for (auto* b : blocks) MM_FREE(b);
    }
}

TEST_F(Buckets, FreeListCheckCountsEachFreeBlock) {
    void* p = MM_ALLOC(16384);
    int64_t held = MemoryManager::CheckBuckets();
    // A second call with no release in between must give the same count, so the walk itself leaves
    // the lists unchanged.
    EXPECT_EQ(MemoryManager::CheckBuckets(), held);
    MM_FREE(p);
    EXPECT_EQ(MemoryManager::CheckBuckets(), held + 1);
}

namespace {
struct Figure {
    std::string name;
    int64_t value;
};
// Callback for DumpMemory; user is the vector of figures passed alongside it.
void CollectFigure(void* user, const char* name, int64_t value) {
    static_cast<std::vector<Figure>*>(user)->push_back({name, value});
}
}  // namespace

TEST_F(Buckets, MemoryReportCountsFreeBucketBytes) {
    // Leaves at least one free block in the 64 class, so the free total is above zero whichever
    // tests ran earlier.
    MM_FREE(MM_ALLOC(64));
    std::vector<Figure> figures;
    figures.reserve(3);
    // Read after the reserve, because the vector's own storage may come from a bucket and would
    // change the total.
    int64_t freeBytes = MemoryManager::GetBucketFreeBytes();
    ASSERT_GT(freeBytes, 0);
    MemoryManager::DumpMemory(&CollectFigure, &figures, 1);
    bool found = false;
    for (const auto& f : figures)
        if (f.name == "free") {
            found = true;
            EXPECT_EQ(f.value, freeBytes);
        }
    EXPECT_TRUE(found);
}

TEST_F(Buckets, GlobalNewUsesTheBuckets) {
    int* number = new int(5);
    EXPECT_FALSE(MemoryManager::IsAllocated(number));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(number) % 8, 0u);
    delete number;
    // 2000 bytes lies between the 512 and 16384 classes, so it becomes a large block.
    auto* big = new char[2000];
    EXPECT_TRUE(MemoryManager::IsAllocated(big));
    delete[] big;
}

// Threads fill new pages while others free blocks into the same buckets, so
// page registration and release lookups overlap.
TEST_F(Buckets, ConcurrentPagesAndCrossThreadFrees) {
    constexpr int kThreads = 4;
    constexpr int kBlocks = 12000;
    struct Mailbox {
        std::mutex lock;
        std::vector<unsigned char*> blocks;
    };
    // The threads form a ring: thread t posts to box (t + 1) % 4 and drains box t, so thread 3
    // posts to box 0 and blocks are normally freed by a thread that did not allocate them.
    Mailbox boxes[kThreads];
    std::atomic<int> damaged{0};
    std::atomic<int> finished{0};
    auto drain = [&](Mailbox& box) {
        std::vector<unsigned char*> taken;
        {
            std::lock_guard<std::mutex> lock(box.lock);
            // Swapping under the lock keeps the checking and freeing outside it, so the posting
            // thread is not held up and releases overlap with allocations.
            taken.swap(box.blocks);
        }
        for (unsigned char* b : taken) {
            size_t n = b[0] == 0xFF ? 16384 : b[0];
            if (!AllBytes(b, 0, n, b[0])) damaged.fetch_add(1);
            MM_FREE(b);
        }
    };
    auto work = [&](int self) {
        std::mt19937 rng(77 + self);
        Mailbox& next = boxes[(self + 1) % kThreads];
        for (int i = 0; i < kBlocks; ++i) {
            // The first byte names the size: 1 to 254, or 0xFF for 16384.
            unsigned tagged = rng() % 64 == 0 ? 0xFF : 1 + rng() % 254;
            size_t n = tagged == 0xFF ? 16384 : tagged;
            auto* b = static_cast<unsigned char*>(MM_ALLOC(n));
            // Every byte carries the tag, so a block handed out twice or overwritten by a
            // neighbour shows up as a mismatch when it is drained.
            std::memset(b, static_cast<int>(tagged), n);
            {
                std::lock_guard<std::mutex> lock(next.lock);
                next.blocks.push_back(b);
            }
            if (i % 500 == 0) drain(boxes[self]);
        }
        // Counted only after this thread's last post. Once all four are counted no box can gain
        // blocks, and the drain after the loop collects whatever arrived since the previous one.
        finished.fetch_add(1);
        while (finished.load() < kThreads) drain(boxes[self]);
        drain(boxes[self]);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& t : threads) t.join();
    for (auto& box : boxes) drain(box);
    EXPECT_EQ(damaged.load(), 0);
    // Every free block still lies in a page of its bucket.
    EXPECT_EQ(MemoryManager::CheckBuckets() > 0, true);
}

// Blocks a thread released are free again for everyone once it ends, and its
// allocations and releases leave the free bytes as they found them.
TEST_F(Buckets, AThreadsReleasedBlocksAreFreeAfterItEnds) {
    // These sizes fall in the 32, 128 and 512 classes.
    for (size_t size : {24u, 100u, 500u}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        MM_FREE(MM_ALLOC(size));  // the bucket has its page
        int64_t free0 = MemoryManager::GetBucketFreeBytes();
        int64_t pages0 = MemoryManager::GetStats().liveBlocks;
        std::thread worker([size] {
            std::vector<void*> blocks;
            for (int i = 0; i < 200; ++i) blocks.push_back(MM_ALLOC(size));
            for (void* b : blocks) MM_FREE(b);
            // One more round trip after the mass release, so the thread also ends having reused a
            // block it freed.
            MM_FREE(MM_ALLOC(size));
        });
        worker.join();
        // Without a new page the free bytes must match exactly. If the worker needed one, its
        // blocks are all free again by now, so the total must have risen.
        if (MemoryManager::GetStats().liveBlocks == pages0) EXPECT_EQ(MemoryManager::GetBucketFreeBytes(), free0);
        else EXPECT_GT(MemoryManager::GetBucketFreeBytes(), free0);
    }
}

// A block released on another thread than the one that made it is handed out
// again with its contents cleared when cleared memory is asked for.
TEST_F(Buckets, BlocksMovedBetweenThreadsComeBackCleared) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 300; ++i) {
        auto* b = static_cast<unsigned char*>(MM_ALLOC(48));
        // Dirties the blocks so that stale contents would be visible on reuse.
        std::memset(b, 0xA5, 48);
        blocks.push_back(b);
    }
    std::thread worker([&blocks] {
        for (auto* b : blocks) MM_FREE(b);
        bool cleared = true;
        std::vector<void*> again;
        for (int i = 0; i < 300; ++i) {
            auto* b = static_cast<unsigned char*>(MM_CALLOC(48));
            // A 48-byte request comes from the 64 class, and the check covers all 64 bytes:
            // clearing extends to the class size, not just the request.
            cleared &= AllBytes(b, 0, 64, 0);
            // Keeping each block until the end makes every request return a different one, so 300
            // separate blocks are checked.
            again.push_back(b);
        }
        EXPECT_TRUE(cleared);
        for (void* b : again) MM_FREE(b);
    });
    worker.join();
}
