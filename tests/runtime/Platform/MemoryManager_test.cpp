// The allocator's behaviour that does not depend on the size-class buckets.
// Sizes used here are never served by a bucket, so the checks hold whether or
// not buckets are on.
#include "MemoryManager.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_ObjectPool.h"
#include "MainThread.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The allocator puts a header in front of the caller's bytes, and the header test below reads as
// far back as 32 bytes. With 8 left before SIZE_MAX, length plus header cannot fit in size_t, so
// the request must fail before any memory is sought.
constexpr size_t kHuge = SIZE_MAX - 8;  // adding the header overflows
// The same size hidden from the compiler's checks on operator new arguments.
volatile size_t g_huge = kHuge;
// The number is kHuge in decimal for a 64-bit size_t: 18446744073709551615 - 8. It has to change
// together with kHuge, since the tests compare the text exactly, newline included.
const char* const kHugeMessage = "Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n";

// Shared by the tests through the console hook and not locked. The one test that logs from another
// thread joins it before reading the log. Growing the vector or storing a longer line uses the
// global operator new, which the manager counts, so a log line arriving between two statistics
// snapshots can shift them.
std::vector<std::string> g_log;
void CaptureLog(const char* line) { g_log.emplace_back(line); }

// Matches a substring of a single line, so a caller can look for a fixed prefix such as "Peak
// memory used = " without knowing the figure that follows.
bool Logged(const char* text) {
    for (const auto& line : g_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Copies through memcpy so that header words can be read from a byte pointer without alignment or
// aliasing trouble. The value is in the machine's own byte order.
uint32_t ReadU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Checks the half-open range from..to, so from is included and to is not. An empty range gives
// true, which is why callers test for growth first where they want the check to mean something.
bool AllBytes(const void* block, size_t from, size_t to, unsigned char value) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = from; i < to; ++i)
        if (p[i] != value) return false;
    return true;
}

// Puts each test in the same state: an empty log, the console hooked to it, the running thread
// marked as main and the off-thread error flag cleared. The main-thread mark matters because a
// failed allocation raises there, while on another thread it is logged and flagged.
struct MemoryManagerTest : ::testing::Test {
    void SetUp() override {
        g_log.clear();
        Console_SetSystemLog(&CaptureLog);
        Thread_MarkMainThread();
        RuntimeError_ClearOffThreadFlag();
    }
    void TearDown() override {
        // Unhooks the log so that output after the test no longer reaches g_log, then clears the
        // flag that the off-thread failure test leaves set.
        Console_SetSystemLog(nullptr);
        RuntimeError_ClearOffThreadFlag();
    }
};

}  // namespace

TEST_F(MemoryManagerTest, ZeroBytesGiveNullAndReportNothing) {
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::New(0), nullptr);
    EXPECT_EQ(MemoryManager::NewNoThrow(0), nullptr);
    EXPECT_EQ(MemoryManager::Malloc(0), nullptr);
    // For Calloc the product counts, so a zero in either argument is a request for nothing.
    EXPECT_EQ(MemoryManager::Calloc(0, 16), nullptr);
    EXPECT_EQ(MemoryManager::Calloc(16, 0), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::Realloc(nullptr, 0, __FILE__, __LINE__), nullptr);
    // A null for zero bytes is an ordinary answer and not a failure: no memory report and no error
    // line may appear.
    EXPECT_TRUE(g_log.empty());
}

TEST_F(MemoryManagerTest, LargeBlockHeaderHoldsLengthAndGuardWords) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(1000));
    ASSERT_TRUE(MemoryManager::IsAllocated(p));
    // Offsets count back from the pointer the caller holds, in 32-bit words. The requested length
    // sits at -24, which the aligned test relies on too. The word at -4 is not checked here.
    struct Field { int offset; uint32_t value; } fields[] = {
        {-32, 0}, {-28, 0}, {-24, 1000}, {-20, 0xDEADC0DE}, {-16, 0xBAADB00B}, {-12, 0}, {-8, 0},
    };
    for (const auto& f : fields) EXPECT_EQ(ReadU32(p + f.offset), f.value) << "offset " << f.offset;
    MM_FREE(p);
}

TEST_F(MemoryManagerTest, BlockLengthIsWhatWasAskedForAndZeroForBlocksNotItsOwn) {
    void* large = MM_ALLOC(200000);
    // Comes from the system allocator, so the manager must answer 0 for its length, and it goes
    // back through std::free and not MM_FREE.
    void* foreign = std::malloc(64);
    EXPECT_EQ(MemoryManager::BlockLength(large), 200000u);
    EXPECT_EQ(MemoryManager::BlockLength(nullptr), 0u);
    EXPECT_EQ(MemoryManager::BlockLength(foreign), 0u);
    MM_FREE(large);
    std::free(foreign);
}

TEST_F(MemoryManagerTest, ClearingEntriesZeroFill) {
    const size_t sizes[] = {1, 12, 100, 513, 4000, 16384, 20000};
    for (size_t n : sizes) {
        // Five routes to cleared memory, all live at once so that each has a block of its own.
        // Calloc is asked for n bytes both as 1 * n and as n * 1, and Realloc of null acts as a
        // clearing allocation.
        void* blocks[] = {MM_CALLOC(n), MemoryManager::New(n), MemoryManager::Calloc(1, n),
                          MemoryManager::Calloc(n, 1), MemoryManager::Realloc(nullptr, n, __FILE__, __LINE__)};
        for (void* b : blocks) {
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(AllBytes(b, 0, n, 0)) << n;
            MM_FREE(b);
        }
    }
}

TEST_F(MemoryManagerTest, ReallocKeepsContentsAndZeroesTheGrowth) {
    // One case each for the same size, a small growth, a small shrink, a large growth and a large
    // shrink. The same size must hand back the same pointer; every other case must move the block.
    struct Case { size_t from, to; } cases[] = {{600, 600}, {600, 1000}, {1000, 600}, {600, 20000}, {20000, 513}};
    for (const auto& c : cases) {
        auto* p = static_cast<unsigned char*>(MM_ALLOC(c.from));
        // The byte pattern repeats only every 256 bytes because 7 is odd, so contents copied from
        // a shifted start show up. Index 0 gives 1, index 36 gives 253 and index 37 wraps to 4.
        for (size_t i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
        auto* q = static_cast<unsigned char*>(MM_REALLOC(p, c.to));
        if (c.from == c.to) {
            EXPECT_EQ(q, p);
        } else {
            EXPECT_NE(q, p) << c.from << " -> " << c.to;
            EXPECT_FALSE(MemoryManager::IsAllocated(p));
        }
        size_t kept = c.from < c.to ? c.from : c.to;
        // ASSERT ends the test at the first wrong byte; EXPECT would print a line for each of
        // possibly thousands.
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        if (c.to > c.from) {
            EXPECT_TRUE(AllBytes(q, c.from, c.to, 0));
        }
        MM_FREE(q);
    }
}

// The cell arrays' resize: contents kept, the growth cleared, the block
// recorded at wherever it now lies (the old address only when it stayed),
// and the statistics as Realloc leaves them.
TEST_F(MemoryManagerTest, ResizeKeepsContentsZeroesTheGrowthAndCountsTheBlock) {
    struct Case { size_t from, to; } cases[] = {{600, 600}, {600, 20000}, {20000, 600}, {40000, 4000000}, {4000000, 1000}};
    for (const auto& c : cases) {
        auto* p = static_cast<unsigned char*>(MM_ALLOC(c.from));
        for (size_t i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
        // The snapshots enclose nothing but the resize. Anything else that allocates between them,
        // a std::string for instance, would go through the global operator new and spoil the
        // differences.
        const MemoryManager::Stats before = MemoryManager::GetStats();
        auto* q = static_cast<unsigned char*>(MM_RESIZE(p, c.to));
        const MemoryManager::Stats after = MemoryManager::GetStats();
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(MemoryManager::IsAllocated(q));
        EXPECT_EQ(MemoryManager::BlockLength(q), c.to);
        // Unlike Realloc, a resize may leave the block where it is, so the old address has to be
        // unknown to the manager only when the pointer changed.
        if (q != p) { EXPECT_FALSE(MemoryManager::IsAllocated(p)) << c.from << " -> " << c.to; }
        // Both sizes are made signed before subtracting, because a shrink gives a negative
        // difference: 20000 to 600 must read -19400, where size_t would wrap.
        EXPECT_EQ(after.bytesInUse - before.bytesInUse, static_cast<int64_t>(c.to) - static_cast<int64_t>(c.from));
        EXPECT_EQ(after.liveBlocks, before.liveBlocks);
        // The peak must count old and new block together. Going from 600 to 20000, bytesInUse
        // beforehand already holds the 600, so the peak is at least that total plus 20000,
        // although the final total is only 19400 higher.
        if (c.to != c.from) { EXPECT_GE(after.peakBytes, before.bytesInUse + static_cast<int64_t>(c.to)); }
        const size_t kept = c.from < c.to ? c.from : c.to;
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        if (c.to > c.from) { EXPECT_TRUE(AllBytes(q, c.from, c.to, 0)); }
        MM_FREE(q);
    }
    EXPECT_EQ(MM_RESIZE(nullptr, 0), nullptr);
}

// Blocks resized past 2 MB move to mappings of their own and are remapped
// from then on: through growth, shrinking, growth again and back below 2 MB
// the bytes are kept, every regrown byte reads zero (also those a shrink left
// inside the mapping), and the statistics follow each size.
TEST_F(MemoryManagerTest, ResizeThroughOwnMappingsKeepsBytesAndClearsEveryRegrownByte) {
    // The order matters. 9000000 to 5000000 to 12000000 shrinks and regrows above 2 MB, so the
    // bytes from 5000000 up were written earlier and must still read zero. 2500000 to 1000 to
    // 6000000 drops below 2 MB and comes back, and 2200000 ends just above it.
    const size_t sizes[] = {40000, 3000000, 9000000, 5000000, 12000000, 2500000, 1000, 6000000, 2200000};
    const MemoryManager::Stats start = MemoryManager::GetStats();
    size_t size = sizes[0];
    auto* p = static_cast<unsigned char*>(MM_ALLOC(size));
    // Any non-zero fill will do: kept bytes must show it and regrown ones must not.
    std::memset(p, 0xA5, size);
    for (size_t i = 1; i < std::size(sizes); ++i) {
        const size_t to = sizes[i];
        const MemoryManager::Stats before = MemoryManager::GetStats();
        auto* q = static_cast<unsigned char*>(MM_RESIZE(p, to));
        ASSERT_NE(q, nullptr) << size << " -> " << to;
        EXPECT_EQ(MemoryManager::BlockLength(q), to);
        if (q != p) { EXPECT_FALSE(MemoryManager::IsAllocated(p)) << size << " -> " << to; }
        const MemoryManager::Stats after = MemoryManager::GetStats();
        EXPECT_EQ(after.bytesInUse - before.bytesInUse, static_cast<int64_t>(to) - static_cast<int64_t>(size));
        EXPECT_EQ(after.liveBlocks, before.liveBlocks);
        EXPECT_TRUE(AllBytes(q, 0, std::min(size, to), 0xA5)) << size << " -> " << to;
        if (to > size) { EXPECT_TRUE(AllBytes(q, size, to, 0)) << size << " -> " << to; }
        // Every byte written, so a later shrink leaves written bytes behind.
        std::memset(q, 0xA5, to);
        // The result becomes the input of the next step, so a single block passes through the
        // whole list of sizes.
        p = q;
        size = to;
    }
    MM_FREE(p);
    EXPECT_EQ(MemoryManager::GetStats().bytesInUse, start.bytesInUse);
    EXPECT_EQ(MemoryManager::GetStats().liveBlocks, start.liveBlocks);
}

TEST_F(MemoryManagerTest, ReallocToZeroFreesAndSetLengthStoresTheResult) {
    MemoryManager::Stats before = MemoryManager::GetStats();
    void* p = MM_ALLOC(3000);
    // Resizing to zero is a free. The null returned here is no failure, and p must not be used or
    // freed again.
    EXPECT_EQ(MM_REALLOC(p, 0), nullptr);
    EXPECT_EQ(MemoryManager::GetStats().bytesInUse, before.bytesInUse);
    EXPECT_EQ(MemoryManager::GetStats().liveBlocks, before.liveBlocks);

    void* v = nullptr;
    // SetLength takes the address of the pointer variable and writes the result back. From null it
    // allocates cleared memory, with a new length it keeps the contents and clears the growth, and
    // with 0 it frees the block and leaves null.
    MemoryManager::SetLength(&v, 700, __FILE__, __LINE__);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(AllBytes(v, 0, 700, 0));
    std::memset(v, 0x42, 700);
    MemoryManager::SetLength(&v, 1400, __FILE__, __LINE__);
    EXPECT_TRUE(AllBytes(v, 0, 700, 0x42));
    EXPECT_TRUE(AllBytes(v, 700, 1400, 0));
    MemoryManager::SetLength(&v, 0, __FILE__, __LINE__);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(MemoryManager::GetStats().bytesInUse, before.bytesInUse);
}

TEST_F(MemoryManagerTest, AlignedBlocksAreMarkedAndResizeWithinTheirUsableSize) {
    const size_t alignments[] = {8, 16, 32, 64, 256, 4096, 65536};
    const size_t sizes[] = {1, 100, 3000};
    for (size_t align : alignments) {
        for (size_t size : sizes) {
            SCOPED_TRACE(testing::Message() << "align " << align << " size " << size);
            // Taken after SCOPED_TRACE, which may hold heap memory of its own until the end of the
            // iteration and would otherwise be counted.
            MemoryManager::Stats before = MemoryManager::GetStats();
            auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(size, align, __FILE__, __LINE__));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
            // When the aligned address is not the block's own, the 8 bytes
            // before it lead back to the block.
            uint32_t distance = ReadU32(p - 4);
            unsigned char* base = p;
            // The mark in the word at p - 8 says that p was moved forward for alignment. The word
            // at p - 4 then holds the distance back to the block in its low 31 bits, with the top
            // bit set. Without the mark, p is the block's own address.
            if (ReadU32(p - 8) == 0x1234ABCDu) {
                ASSERT_TRUE(distance & 0x80000000u);
                base = p - (distance & 0x7FFFFFFFu);
            }
            EXPECT_TRUE(MemoryManager::IsAllocated(base));
            // The block is made align - 1 bytes longer than asked, enough for the worst shift. For
            // size 100 and align 64 it holds 163 bytes, so moving forward by 63 still leaves 100.
            // The statistics count the padded length.
            EXPECT_EQ(ReadU32(base - 24), size + align - 1);
            EXPECT_EQ(MemoryManager::GetStats().bytesInUse - before.bytesInUse, static_cast<int64_t>(size + align - 1));

            std::memset(p, 0x5A, size);
            // Exceeds the padded length by 101 bytes, so the block cannot simply stay as it is.
            // For size 100 and align 64 this is 264 against 163.
            size_t grown = size + align + 100;
            auto* q = static_cast<unsigned char*>(MM_REALLOC(p, grown));
            ASSERT_NE(q, nullptr);
            EXPECT_TRUE(AllBytes(q, 0, size, 0x5A));
            // The check starts at the padded length because the bytes from size up to there may be
            // padding of the old block, which nobody cleared or wrote.
            EXPECT_TRUE(AllBytes(q, size + align - 1, grown, 0));
            MM_FREE(q);

            p = static_cast<unsigned char*>(MemoryManager::AllocAligned(size, align, __FILE__, __LINE__));
            p[0] = 0x6B;
            q = static_cast<unsigned char*>(MM_REALLOC(p, 1));
            EXPECT_EQ(q[0], 0x6B);
            MM_FREE(q);
            // This block is freed directly, without a resize first, so Free itself has to find the
            // way from the aligned address back to the block.
            p = static_cast<unsigned char*>(MemoryManager::AllocAligned(size, align, __FILE__, __LINE__));
            MM_FREE(p);
            EXPECT_EQ(MemoryManager::GetStats().bytesInUse, before.bytesInUse);
            EXPECT_EQ(MemoryManager::GetStats().liveBlocks, before.liveBlocks);
        }
    }
}

TEST_F(MemoryManagerTest, ForeignPointersAreNotOursAndGoBackToTheSystem) {
    static char global[64];
    char local[64];
    void* system = std::malloc(64);
    // Heap, static and stack memory, plus null: the lookup must turn down each kind without taking
    // it for a managed block.
    void* pointers[] = {system, global + 8, local + 8, nullptr};
    for (void* p : pointers) EXPECT_FALSE(MemoryManager::IsAllocated(p));
    MemoryManager::Stats before = MemoryManager::GetStats();
    MemoryManager::Free(nullptr);
    MemoryManager::Free(system);  // handed back to the system allocator
    EXPECT_EQ(MemoryManager::GetStats().liveBlocks, before.liveBlocks);
}

TEST(MemoryManagerDeathTest, ReallocOfAForeignPointerStopsTheProgram) {
    // The threadsafe style runs the test program afresh for the child process instead of going on
    // from a fork, which matters where other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static char foreign[64];
    // The text is a regular expression matched against the child's error output, so the question
    // mark has to be escaped.
    EXPECT_DEATH(MM_REALLOC(foreign + 16, 128), "Why are we reallocing a block that we didn't alloc\\?!");
}

TEST_F(MemoryManagerTest, StatisticsFollowLargeBlocksAndKeepThePeak) {
    MemoryManager::Stats s0 = MemoryManager::GetStats();
    void* a = MM_ALLOC(5000);
    void* b = MM_ALLOC(700);
    MemoryManager::Stats s1 = MemoryManager::GetStats();
    EXPECT_EQ(s1.bytesInUse - s0.bytesInUse, 5700);
    EXPECT_EQ(s1.liveBlocks - s0.liveBlocks, 2);
    EXPECT_GE(s1.peakBytes, s1.bytesInUse);

    MM_FREE(a);
    MemoryManager::Stats s2 = MemoryManager::GetStats();
    EXPECT_EQ(s1.bytesInUse - s2.bytesInUse, 5000);
    // Freeing lowers bytesInUse but leaves the peak where it was.
    EXPECT_EQ(s2.peakBytes, s1.peakBytes);

    // One block that passes the peak moves it to the new total.
    size_t past = static_cast<size_t>(s2.peakBytes - s2.bytesInUse) + 1;
    // The size is the gap up to the peak plus one. With a peak of 10000 and 6000 in use it is
    // 4001, making the total 10001, so the peak must rise by exactly 1.
    void* c = MM_ALLOC(past);
    MemoryManager::Stats s3 = MemoryManager::GetStats();
    EXPECT_EQ(s3.peakBytes, s3.bytesInUse);
    EXPECT_EQ(s3.peakBytes, s2.peakBytes + 1);

    MM_FREE(c);
    MM_FREE(b);
    MemoryManager::Stats s4 = MemoryManager::GetStats();
    EXPECT_EQ(s4.bytesInUse, s0.bytesInUse);
    EXPECT_EQ(s4.liveBlocks, s0.liveBlocks);
    EXPECT_EQ(s4.peakBytes, s3.peakBytes);
}

namespace {
struct Figure {
    std::string name;
    int64_t value;
};
// DumpMemory hands back the user pointer it was given, here the vector to fill. The name is copied
// into a string, so it need not outlive the call.
void CollectFigure(void* user, const char* name, int64_t value) {
    static_cast<std::vector<Figure>*>(user)->push_back({name, value});
}
}  // namespace

TEST_F(MemoryManagerTest, MemoryReportCallsBackOnlyForNonZeroFiguresThenLogsThem) {
    std::vector<Figure> quiet;
    // Free memory is what the buckets and the value-cell pool hold unused.
    bool bucketBytesFree = MemoryManager::GetBucketFreeBytes() + RValuePool::GetFreeBytes() != 0;
    MemoryManager::DumpMemory(&CollectFigure, &quiet, 1);
    EXPECT_TRUE(g_log.empty());  // flags bit 0: no log lines

    // The order in which figures must come; zero figures may be absent. The index next moves
    // forward only, so totalUsed followed by peakUsage passes by skipping free, while an unknown
    // name or an earlier one runs it to 3 and ends the test.
    const char* order[] = {"totalUsed", "free", "peakUsage"};
    size_t next = 0;
    bool sawFree = false, sawPeak = false;
    for (const auto& f : quiet) {
        EXPECT_NE(f.value, 0) << f.name;
        while (next < 3 && f.name != order[next]) ++next;
        ASSERT_LT(next, 3u) << "unexpected or out-of-order figure " << f.name;
        sawFree |= f.name == "free";
        if (f.name == "peakUsage") {
            sawPeak = true;
            EXPECT_GE(f.value, MemoryManager::GetStats().peakBytes);
        }
    }
    EXPECT_EQ(sawFree, bucketBytesFree);
    EXPECT_TRUE(sawPeak);

    std::vector<Figure> logged;
    MemoryManager::DumpMemory(&CollectFigure, &logged, 0);
    std::vector<std::string> expected;
    for (const auto& f : logged) {
        const char* label = f.name == "totalUsed" ? "Total memory used" : f.name == "free" ? "Free memory" : "Peak memory used";
        char line[200];
        // Rebuilds each log line from the value the callback received. A total of 1048576 gives
        // "Total memory used = 1048576 (0x00100000) bytes 1.00MB".
        std::snprintf(line, sizeof line, "%s = %lld (0x%08llx) bytes %.2fMB", label, static_cast<long long>(f.value),
                      static_cast<unsigned long long>(f.value), static_cast<double>(f.value) / 1024.0 / 1024.0);
        expected.emplace_back(line);
    }
    // Compares the whole log, so a missing, extra or reordered line fails as well.
    EXPECT_EQ(g_log, expected);
}

TEST_F(MemoryManagerTest, FailedAllocationOnTheMainThreadReportsAndRaises) {
    // Two of the entries below try to resize this block. Its fill shows afterwards that a failed
    // resize neither freed nor altered it.
    void* keep = MM_ALLOC(700);
    std::memset(keep, 7, 700);
    struct Entry {
        const char* name;
        std::function<void*()> call;
        // Calloc has a text of its own because its product overflows: SIZE_MAX / 2 times 4 is
        // reported as SIZE_MAX, ending in 615, where a wrapped product would end in 612.
        const char* message;
    } entries[] = {
        {"Alloc", [] { return MM_ALLOC(kHuge); }, kHugeMessage},
        {"Alloc cleared", [] { return MM_CALLOC(kHuge); }, kHugeMessage},
        {"New", [] { return MemoryManager::New(kHuge); }, kHugeMessage},
        {"Malloc", [] { return MemoryManager::Malloc(kHuge); }, kHugeMessage},
        {"Calloc", [] { return MemoryManager::Calloc(SIZE_MAX / 2, 4); },
         "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n"},
        {"Realloc", [keep] { return MM_REALLOC(keep, kHuge); }, kHugeMessage},
        {"CRealloc", [keep] { return MemoryManager::CRealloc(keep, kHuge); }, kHugeMessage},
        {"operator new", [] { return ::operator new(g_huge); }, kHugeMessage},
    };
    for (const auto& e : entries) {
        // Cleared for every entry, so that a report left by the previous one cannot satisfy the
        // check.
        g_log.clear();
        try {
            e.call();
            ADD_FAILURE() << e.name << " returned";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), e.message) << e.name;
        }
        // The memory report comes first.
        EXPECT_TRUE(Logged("Peak memory used = ")) << e.name;
    }
    // The old block survives a failed resize.
    EXPECT_TRUE(MemoryManager::IsAllocated(keep));
    EXPECT_TRUE(AllBytes(keep, 0, 700, 7));
    MM_FREE(keep);

    g_log.clear();
    // The no-throw entries answer null even on the main thread, but the memory report is still
    // logged.
    EXPECT_EQ(MemoryManager::NewNoThrow(kHuge), nullptr);
    EXPECT_EQ(::operator new(g_huge, std::nothrow), nullptr);
    EXPECT_TRUE(Logged("Peak memory used = "));

    // The aligned entry fails quietly.
    g_log.clear();
    EXPECT_EQ(MemoryManager::AllocAligned(kHuge, 16, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(MemoryManagerTest, FailedAllocationOffTheMainThreadIsLoggedAndFlagged) {
    void* keep = MM_ALLOC(700);
    std::memset(keep, 9, 700);
    // Both start out non-null, so finding null later proves that the calls returned and gave null.
    void* allocated = &keep;
    void* resized = &keep;
    bool threw = false, badAlloc = false;
    std::thread worker([&] {
        try {
            allocated = MM_ALLOC(kHuge);
            resized = MM_REALLOC(keep, kHuge);
        } catch (...) {
            threw = true;
        }
        try {
            (void)::operator new(g_huge);
        } catch (const std::bad_alloc&) {
            // Catches std::bad_alloc alone. On this thread operator new throws that type, while on
            // the main thread it raises the runtime error tested above.
            badAlloc = true;
        }
    });
    // The join must come before the checks: it makes the worker's writes to the locals and to
    // g_log visible here.
    worker.join();
    EXPECT_FALSE(threw);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_EQ(resized, nullptr);
    EXPECT_TRUE(badAlloc);  // operator new cannot answer null
    EXPECT_TRUE(RuntimeError_OffThreadFlag());
    EXPECT_TRUE(Logged(kHugeMessage));
    EXPECT_TRUE(MemoryManager::IsAllocated(keep));
    EXPECT_TRUE(AllBytes(keep, 0, 700, 9));
    MM_FREE(keep);
}

TEST_F(MemoryManagerTest, GlobalNewAndDeleteGoThroughTheManager) {
    MemoryManager::Stats s0 = MemoryManager::GetStats();
    char* text = new char[700];
    MemoryManager::Stats s1 = MemoryManager::GetStats();
    EXPECT_TRUE(MemoryManager::IsAllocated(text));
    EXPECT_EQ(s1.bytesInUse - s0.bytesInUse, 700);
    delete[] text;
    EXPECT_EQ(MemoryManager::GetStats().bytesInUse, s0.bytesInUse);

    // The alignment rounds sizeof up to 4096 and exceeds what plain operator new promises, so new
    // and delete pick their aligned overloads.
    struct alignas(4096) PageSized {
        char bytes[1000];
    };
    auto* page = new PageSized;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 4096, 0u);
    EXPECT_TRUE(MemoryManager::IsAllocated(page));
    delete page;

    // C++ requires a non-null pointer even for zero bytes, whereas MemoryManager::New(0) gives
    // null, so the operator cannot merely pass the size on.
    void* empty = ::operator new(0);
    EXPECT_NE(empty, nullptr);
    ::operator delete(empty);
    EXPECT_EQ(MemoryManager::GetStats().bytesInUse, s0.bytesInUse);
    EXPECT_EQ(MemoryManager::GetStats().liveBlocks, s0.liveBlocks);
}

TEST_F(MemoryManagerTest, StrDupMakesAManagedCopy) {
    char* copy = MemoryManager::StrDup("hello, world");
    EXPECT_STREQ(copy, "hello, world");
    MM_FREE(copy);
    // An empty string still needs a block for its terminator, so the copy is not null.
    char* empty = MemoryManager::StrDup("");
    EXPECT_STREQ(empty, "");
    MM_FREE(empty);
}

// Threads allocate, resize and free blocks of every path, and hand blocks to
// each other to free; every block keeps its contents throughout.
TEST_F(MemoryManagerTest, ConcurrentUseKeepsBlocksIntact) {
    MemoryManager::Stats before = MemoryManager::GetStats();
    // Counts wrong contents and wrong alignment from all threads, to be checked once they have
    // finished.
    std::atomic<int> damaged{0};
    {
        // Every byte of a block holds its tag while it is in a list, so whoever takes it can
        // verify it in full. The lists allocate through the manager too, and the enclosing scope
        // destroys them before the final statistics are read.
        struct Live {
            unsigned char* p;
            size_t n;
            unsigned char tag;
        };
        std::mutex handoffLock;
        std::vector<Live> handoff;
        auto check = [&](const Live& b) {
            if (!AllBytes(b.p, 0, b.n, b.tag)) damaged.fetch_add(1);
        };
        auto work = [&](unsigned seed) {
            const size_t sizes[] = {1, 12, 100, 512, 513, 700, 4000, 16383, 16384, 20000};
            std::mt19937 rng(seed);
            std::vector<Live> mine;
            for (int round = 0; round < 3000; ++round) {
                size_t n = sizes[rng() % 10];
                // Setting the lowest bit keeps the tag from being 0, so cleared memory cannot pass
                // for a block's contents.
                unsigned char tag = static_cast<unsigned char>(rng() | 1);
                // Of eight equally likely values, three allocate, one allocates aligned, two free,
                // one resizes and one hands over. A seed fixes each thread's own sequence of
                // draws, but not how the threads interleave.
                switch (rng() % 8) {
                case 0: case 1: case 2: {
                    auto* p = static_cast<unsigned char*>(MM_ALLOC(n));
                    std::memset(p, tag, n);
                    mine.push_back({p, n, tag});
                    break;
                }
                case 3: {
                    auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(n, 64, __FILE__, __LINE__));
                    if (reinterpret_cast<uintptr_t>(p) % 64 != 0) damaged.fetch_add(1);
                    std::memset(p, tag, n);
                    mine.push_back({p, n, tag});
                    break;
                }
                case 4: case 5:
                    if (!mine.empty()) {
                        size_t i = rng() % mine.size();
                        check(mine[i]);
                        MM_FREE(mine[i].p);
                        // Fills the gap with the last entry, as order in the list does not matter.
                        mine[i] = mine.back();
                        mine.pop_back();
                    }
                    break;
                case 6:
                    if (!mine.empty()) {
                        Live& b = mine[rng() % mine.size()];
                        auto* q = static_cast<unsigned char*>(MM_REALLOC(b.p, n));
                        // Only the shorter of the two lengths is compared. The block is then
                        // refilled completely and its entry replaced, to restore the rule that the
                        // tag covers all n bytes.
                        if (!AllBytes(q, 0, n < b.n ? n : b.n, b.tag)) damaged.fetch_add(1);
                        std::memset(q, tag, n);
                        b = {q, n, tag};
                    }
                    break;
                default: {
                    std::lock_guard<std::mutex> lock(handoffLock);
                    // Gives a block away while fewer than 64 are waiting. Otherwise it verifies
                    // and frees a waiting one, which may have been allocated by another thread.
                    // With both lists empty nothing happens.
                    if (!mine.empty() && handoff.size() < 64) {
                        handoff.push_back(mine.back());
                        mine.pop_back();
                    } else if (!handoff.empty()) {
                        check(handoff.back());
                        MM_FREE(handoff.back().p);
                        handoff.pop_back();
                    }
                }
                }
            }
            for (const Live& b : mine) {
                check(b);
                MM_FREE(b.p);
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 4; ++t) threads.emplace_back(work, 1234 + t);
        for (auto& t : threads) t.join();
        // All threads have been joined, so the leftovers can be read without the lock. They must
        // be freed for the totals to return to their starting values.
        for (const Live& b : handoff) {
            check(b);
            MM_FREE(b.p);
        }
    }
    EXPECT_EQ(damaged.load(), 0);
    MemoryManager::Stats after = MemoryManager::GetStats();
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
}
