// The engine allocator. Once start-up enables them, requests of 1 to 512
// bytes and of exactly 16384 bytes come from eight size-class buckets that
// carve pages into equal blocks; every other request is a large block from
// the system allocator behind a 32-byte guarded header.
//
// Whether a pointer is one of ours is decided from the manager's own records:
// the page registry for bucket blocks, and tables of live large blocks and of
// aligned blocks kept under the manager lock. Memory in front of a pointer is
// never read to find out, so a foreign pointer is never touched.
#include "MemoryManager.h"
#include "Platform_Report.h"
#include "JobManager.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

// Defined beside the global operator new replacements; referenced here so that
// linking the allocator always brings them in, even when a shared runtime
// linked earlier (a sanitizer's) already provides operator new.
extern const int g_MemoryManagerGlobalNew;
[[gnu::used]] static const int* const kGlobalNewAnchor = &g_MemoryManagerGlobalNew;

namespace {

constexpr uint32_t kGuard1 = 0xDEADC0DE;
constexpr uint32_t kGuard2 = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedDistanceFlag = 0x80000000u;
constexpr size_t kHeaderSize = 32;
constexpr size_t kPageHeaderSize = 16;
constexpr unsigned char kPageFill = 0x78;
constexpr int kBucketCount = 8;
constexpr int kStripeCount = 32;
constexpr int32_t kRegistryInitialPairs = 16;
const char* const kManagerSource = "MemoryManager.h";

// The 32 bytes in front of a large block.
struct LargeHeader {
    uint64_t reserved;
    uint32_t length;
    uint32_t guard1;
    uint32_t guard2;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t unwritten;
};
static_assert(sizeof(LargeHeader) == kHeaderSize);

struct BucketClass {
    size_t blockSize;  // also the block alignment
    size_t pageSize;
    int32_t blocksPerPage;
};
constexpr BucketClass kClasses[kBucketCount] = {
    {8, 131096, 16383},   {16, 262176, 16383},   {32, 262192, 8191},  {64, 524368, 8191},
    {128, 524432, 4095},  {256, 1048848, 4095},  {512, 2097680, 4095}, {16384, 278544, 15},
};

// Bucket for a request: 1 to 512 bytes go to the smallest class that holds
// them, exactly 16384 to the last class; -1 for everything else.
int ClassIndex(size_t size) {
    if (size - 1 < 512) return size <= 8 ? 0 : (64 - __builtin_clzll(size - 1)) - 3;
    return size == 16384 ? 7 : -1;
}

Mutex* NewSystemMutexes(int count, const char* name) {
    void* memory = std::malloc(sizeof(Mutex) * count);
    if (!memory) std::abort();
    Mutex* mutexes = static_cast<Mutex*>(memory);
    for (int i = 0; i < count; ++i) new (&mutexes[i]) Mutex(name);
    return mutexes;
}

// The manager lock and the realloc stripes are made with the system allocator
// on first use and never destroyed.
Mutex* ManagerLock() {
    static Mutex* const lock = NewSystemMutexes(1, "MemoryManagerMutex");
    return lock;
}

Mutex* StripeFor(const void* block) {
    static Mutex* const stripes = NewSystemMutexes(kStripeCount, "MemoryManagerReallocMutex");
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    return &stripes[((a ^ (a >> 8)) * 7) & (kStripeCount - 1)];
}

// Open-addressing table keyed by block address, used under the manager lock.
// Addresses are stored complemented: the table is not a reference to the
// blocks, so leak checkers still see a block nobody else points to.
class BlockTable {
public:
    struct Record {
        uintptr_t key;  // complemented address; 0 marks an empty slot
        uintptr_t value;
    };

    Record* Find(const void* address) {
        if (m_count == 0) return nullptr;
        uintptr_t key = Hide(address);
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            if (m_slots[i].key == key) return &m_slots[i];
            if (m_slots[i].key == 0) return nullptr;
        }
    }

    // Adds an address (not present yet); null when the table cannot grow.
    Record* Insert(const void* address, uintptr_t value) {
        if ((m_count + 1) * 2 > m_mask + 1 && !Grow()) return nullptr;
        Record* r = Place(Hide(address));
        r->value = value;
        ++m_count;
        return r;
    }

    // Removes a record, shifting later records of its probe run back.
    void Erase(Record* record) {
        size_t hole = static_cast<size_t>(record - m_slots);
        for (size_t i = (hole + 1) & m_mask; m_slots[i].key != 0; i = (i + 1) & m_mask) {
            size_t home = Home(m_slots[i].key);
            bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!stays) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole].key = 0;
        --m_count;
    }

    static uintptr_t Hide(const void* address) { return ~reinterpret_cast<uintptr_t>(address); }
    static void* Reveal(uintptr_t hidden) { return reinterpret_cast<void*>(~hidden); }

private:
    size_t Home(uintptr_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> m_shift; }

    Record* Place(uintptr_t key) {
        size_t i = Home(key);
        while (m_slots[i].key != 0) i = (i + 1) & m_mask;
        m_slots[i].key = key;
        return &m_slots[i];
    }

    bool Grow() {
        size_t capacity = m_slots ? (m_mask + 1) * 2 : 256;
        Record* slots = static_cast<Record*>(std::calloc(capacity, sizeof(Record)));
        if (!slots) return false;
        Record* old = m_slots;
        size_t oldCapacity = old ? m_mask + 1 : 0;
        m_slots = slots;
        m_mask = capacity - 1;
        m_shift = static_cast<unsigned>(__builtin_clzll(capacity) + 1);
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key != 0) Place(old[i].key)->value = old[i].value;
        std::free(old);
        return true;
    }

    Record* m_slots = nullptr;
    size_t m_mask = 0;
    size_t m_count = 0;
    unsigned m_shift = 64;
};

// Guarded by the manager lock.
BlockTable g_LargeBlocks;    // caller's address -> requested length
BlockTable g_AlignedBlocks;  // aligned address (when it differs) -> complemented block address
int64_t g_BytesInUse = 0;
int64_t g_PeakBytes = 0;
int64_t g_LiveBlocks = 0;

std::atomic<bool> g_BucketsEnabled{false};
std::atomic<int64_t> g_BucketCheckCounter{0};

// Large-block path. The system calls run outside the manager lock (but for
// the page regions' below, one every 4 MB of pages); the records and
// statistics change under it.

// Records the system memory `raw` (size + kHeaderSize bytes) as a large
// block; null when it cannot be recorded (the memory is the caller's again).
void* RecordLarge(void* raw, size_t size, bool clear);

void* AllocLarge(size_t size, bool clear) {
    if (size > SIZE_MAX - kHeaderSize) return nullptr;
    void* raw = std::malloc(size + kHeaderSize);
    if (!raw) return nullptr;
    void* block = RecordLarge(raw, size, clear);
    if (!block) std::free(raw);
    return block;
}

// Bucket pages are large blocks like any other, but carved in order from
// 2 MB-aligned regions (the regions are never given back, as pages are not),
// so the blocks of one class that a program makes together sit together.
// The regions are not advised onto huge pages: where the system compacts
// memory for such pages on the first touch, a page fault could stall for
// milliseconds, and did in about half of the runs measured.
constexpr size_t kRegionAlignment = size_t{2} << 20;
constexpr size_t kPageRegionBytes = 2 * kRegionAlignment;
char* g_PageRegionNext = nullptr;
char* g_PageRegionEnd = nullptr;

void* AllocPageLarge(size_t size) {
    size_t bytes = (size + kHeaderSize + 63) & ~size_t{63};
    char* raw;
    {
        MutexLock lock(ManagerLock());
        if (static_cast<size_t>(g_PageRegionEnd - g_PageRegionNext) < bytes) {
            size_t regionBytes =
                std::max(kPageRegionBytes, (bytes + kRegionAlignment - 1) & ~(kRegionAlignment - 1));
            auto* region = static_cast<char*>(std::aligned_alloc(kRegionAlignment, regionBytes));
            if (!region) return nullptr;
            g_PageRegionNext = region;
            g_PageRegionEnd = region + regionBytes;
        }
        raw = g_PageRegionNext;
        g_PageRegionNext += bytes;
    }
    return RecordLarge(raw, size, false);
}

void* RecordLarge(void* raw, size_t size, bool clear) {
    LargeHeader* header = static_cast<LargeHeader*>(raw);
    header->reserved = 0;
    header->length = static_cast<uint32_t>(size);
    header->guard1 = kGuard1;
    header->guard2 = kGuard2;
    header->reserved1 = 0;
    header->reserved2 = 0;
    char* block = static_cast<char*>(raw) + kHeaderSize;
    {
        MutexLock lock(ManagerLock());
        if (!g_LargeBlocks.Insert(block, size)) return nullptr;
        g_BytesInUse += static_cast<int64_t>(size);
        if (g_BytesInUse > g_PeakBytes) g_PeakBytes = g_BytesInUse;
        ++g_LiveBlocks;
    }
    if (clear) std::memset(block, 0, size);
    return block;
}

// Drops a live large block's record (manager lock held); answers the system
// allocation to return.
void* ForgetLarge(BlockTable::Record* record, void* block) {
    g_BytesInUse -= static_cast<int64_t>(record->value);
    --g_LiveBlocks;
    g_LargeBlocks.Erase(record);
    return static_cast<char*>(block) - kHeaderSize;
}

// Large blocks resized to 2 MB or more (the growing cell arrays of lists,
// queues and script arrays) sit in mappings of their own: whole 2 MB-aligned
// extents advised onto huge pages, grown and shrunk by remapping in whole
// extents. A list grown to a million cells in small pages took 4096 page
// faults, about 11 ns a cell appended on this machine, more than the appends;
// on huge pages the same growth takes eight faults and the page clearing
// (about 1 ms). Where the system compacts memory for a huge page the fault
// stalls, but no longer than the small pages' faults of the same extent
// took. The mapping's length is in the header's `reserved` word (0 for a
// block from the system allocator).
constexpr size_t kHugeExtent = size_t{2} << 20;

size_t MappedBytes(size_t size) { return (size + kHeaderSize + kHugeExtent - 1) & ~(kHugeExtent - 1); }

// `bytes` (whole extents) of new memory on an extent boundary, or null.
char* MapExtents(size_t bytes, int protection, int flags) {
    const size_t span = bytes + kHugeExtent;
    void* mapped = mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugeExtent - 1) &
                                            ~static_cast<uintptr_t>(kHugeExtent - 1));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    if (start + span > aligned + bytes) munmap(aligned + bytes, static_cast<size_t>(start + span - (aligned + bytes)));
    return aligned;
}

// A huge block's mapping taken to `bytes` (whole extents): in place where the
// addresses after it are free, else moved onto a new extent boundary (the
// page tables move, the pages are neither copied nor faulted again). The
// mapping's new start, or null with the old one unchanged.
char* RemapExtents(char* base, size_t oldBytes, size_t bytes) {
    if (bytes == oldBytes) return base;
    if (mremap(base, oldBytes, bytes, 0) != MAP_FAILED) return base;
    if (bytes < oldBytes) return nullptr;
    char* target = MapExtents(bytes, PROT_NONE, MAP_NORESERVE);
    if (!target) return nullptr;
    if (mremap(base, oldBytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, target) == MAP_FAILED) {
        munmap(target, bytes);
        return nullptr;
    }
    return target;
}

// A large block's system memory returned (its mapping's length, 0 for the
// system allocator's).
void ReturnLarge(void* raw, size_t mapped) {
    if (mapped) munmap(raw, mapped);
    else std::free(raw);
}

// A large block resized to another large size without a new block, a copy
// and a release (the block's stripe held): the system allocator moves
// or extends the bytes (big blocks by remapping their pages, with no copy),
// or the block's own mapping is remapped (above); the header goes along and
// only the bytes past the old size are cleared. The statistics come out as
// the new-copy-release path leaves them, the peak counting both blocks at
// once. Null, with nothing changed, when the block is no plain large block,
// the new size is a bucket's, a huge block shrinks below 2 MB, or the system
// refuses.
void* ResizeLarge(void* block, size_t size) {
    if (size == 0 || size > SIZE_MAX - kHeaderSize - kHugeExtent ||
        (g_BucketsEnabled.load(std::memory_order_relaxed) && ClassIndex(size) >= 0))
        return nullptr;
    const bool toHuge = size + kHeaderSize >= kHugeExtent;
    char* const base = static_cast<char*>(block) - kHeaderSize;
    size_t oldSize = 0, oldMapped = 0;
    {
        MutexLock lock(ManagerLock());
        BlockTable::Record* r = g_LargeBlocks.Find(block);
        if (!r) return nullptr;
        oldSize = r->value;
        if (oldSize == size) return nullptr;
        oldMapped = static_cast<size_t>(static_cast<LargeHeader*>(static_cast<void*>(base))->reserved);
        if (oldMapped && !toHuge) return nullptr;
        // Out of the table while the system call runs: another thread may
        // be handed the old address meanwhile.
        g_LargeBlocks.Erase(r);
    }
    char* raw = nullptr;
    size_t mapped = 0;
    if (!toHuge) {
        raw = static_cast<char*>(std::realloc(base, size + kHeaderSize));
    } else if (oldMapped) {
        mapped = MappedBytes(size);
        raw = RemapExtents(base, oldMapped, mapped);
    } else {
        mapped = MappedBytes(size);
        raw = MapExtents(mapped, PROT_READ | PROT_WRITE, 0);
        if (raw) {
            // Asked before the pages are first touched, so they fault in whole.
            madvise(raw, mapped, MADV_HUGEPAGE);
            std::memcpy(raw, base, kHeaderSize + std::min(oldSize, size));
        }
    }
    char* fresh = raw ? raw + kHeaderSize : static_cast<char*>(block);
    {
        MutexLock lock(ManagerLock());
        // Only a table that cannot grow refuses, and an unrecorded block
        // could not be released again.
        if (!g_LargeBlocks.Insert(fresh, raw ? size : oldSize)) std::abort();
        if (raw) {
            const int64_t peak = g_BytesInUse + static_cast<int64_t>(size);
            if (peak > g_PeakBytes) g_PeakBytes = peak;
            g_BytesInUse += static_cast<int64_t>(size) - static_cast<int64_t>(oldSize);
        }
    }
    if (!raw) return nullptr;
    if (toHuge && !oldMapped) std::free(base);
    LargeHeader* header = static_cast<LargeHeader*>(static_cast<void*>(raw));
    header->length = static_cast<uint32_t>(size);
    header->reserved = mapped;
    // New extents of a mapping come cleared; the old mapping's bytes past
    // the old size may hold what a shrink left there.
    size_t dirtyEnd = size;
    if (toHuge) dirtyEnd = oldMapped ? std::min(size, oldMapped - kHeaderSize) : oldSize;
    if (dirtyEnd > oldSize) std::memset(fresh + oldSize, 0, dirtyEnd - oldSize);
    return fresh;
}

// Page registry: (page start, page end) pairs in ascending order of start.
// It changes under the manager lock; releases on any thread search it without
// a lock, so it is a sequence lock: writers make the counter odd while they
// change it, readers retry when the counter moved. A grown array replaces the
// old one, which is kept because a reader may still be searching it.
struct PageRegistry {
    std::atomic<uint64_t> sequence{0};
    std::atomic<uintptr_t*> pairs{nullptr};
    std::atomic<int32_t> count{0};
    int32_t capacity = 0;
};
PageRegistry g_Registry;

uintptr_t LoadWord(uintptr_t* word) { return std::atomic_ref<uintptr_t>(*word).load(std::memory_order_relaxed); }
void StoreWord(uintptr_t* word, uintptr_t value) {
    std::atomic_ref<uintptr_t>(*word).store(value, std::memory_order_relaxed);
}

bool RegistryCreate() {
    uintptr_t* pairs = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * kRegistryInitialPairs));
    if (!pairs) return false;
    g_Registry.capacity = kRegistryInitialPairs;
    g_Registry.pairs.store(pairs, std::memory_order_release);
    return true;
}

// Manager lock held.
bool RegistryInsert(uintptr_t start, uintptr_t end) {
    int32_t n = g_Registry.count.load(std::memory_order_relaxed);
    uintptr_t* pairs = g_Registry.pairs.load(std::memory_order_relaxed);
    int32_t at = 0;
    while (at < n && pairs[2 * at] < start) ++at;

    uintptr_t* grown = nullptr;
    if (n + 1 >= g_Registry.capacity) {
        int32_t capacity = g_Registry.capacity + g_Registry.capacity / 2;
        grown = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * capacity));
        if (!grown) return false;
        std::memcpy(grown, pairs, sizeof(uintptr_t) * 2 * at);
        grown[2 * at] = start;
        grown[2 * at + 1] = end;
        std::memcpy(grown + 2 * (at + 1), pairs + 2 * at, sizeof(uintptr_t) * 2 * (n - at));
        g_Registry.capacity = capacity;
    }

    uint64_t seq = g_Registry.sequence.load(std::memory_order_relaxed);
    g_Registry.sequence.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    if (grown) {
        g_Registry.pairs.store(grown, std::memory_order_relaxed);
    } else {
        for (int32_t i = n; i > at; --i) {
            StoreWord(&pairs[2 * i], LoadWord(&pairs[2 * i - 2]));
            StoreWord(&pairs[2 * i + 1], LoadWord(&pairs[2 * i - 1]));
        }
        StoreWord(&pairs[2 * at], start);
        StoreWord(&pairs[2 * at + 1], end);
    }
    g_Registry.count.store(n + 1, std::memory_order_relaxed);
    g_Registry.sequence.store(seq + 2, std::memory_order_release);
    return true;
}

// Start of the page holding the address, or 0: a binary search of the pairs.
uintptr_t RegistryFindPage(const void* block) {
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    for (;;) {
        uint64_t seq = g_Registry.sequence.load(std::memory_order_acquire);
        if (seq & 1) continue;
        uintptr_t* pairs = g_Registry.pairs.load(std::memory_order_acquire);
        int32_t lo = 0, hi = g_Registry.count.load(std::memory_order_relaxed);
        while (lo < hi) {
            int32_t mid = (lo + hi) / 2;
            if (LoadWord(&pairs[2 * mid]) <= a) lo = mid + 1;
            else hi = mid;
        }
        uintptr_t page = 0;
        if (lo > 0 && a <= LoadWord(&pairs[2 * lo - 1])) page = LoadWord(&pairs[2 * lo - 2]);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (g_Registry.sequence.load(std::memory_order_relaxed) == seq) return page;
    }
}

// A size-class bucket: pages carved into equal blocks with a free list.
class MemoryBucket {
public:
    MemoryBucket(const BucketClass& sizeClass, int index) : m_class(sizeClass), m_index(index) {}

    virtual void Init() {
        m_lock = NewSystemMutexes(1, "BucketMutex");
        m_pages = nullptr;
        m_freeList = nullptr;
        m_inUse = 0;
        m_free = 0;
    }

    // Looks every free block up among the bucket's pages and counts those found.
    virtual void CheckFreeList() {
        MutexLock lock(m_lock);
        for (void* block = m_freeList; block; block = *static_cast<void**>(block)) {
            uintptr_t a = reinterpret_cast<uintptr_t>(block);
            for (void* page = m_pages; page; page = *static_cast<void**>(page)) {
                uintptr_t start = reinterpret_cast<uintptr_t>(page);
                if (a >= start && a < start + m_class.pageSize) {
                    g_BucketCheckCounter.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
            }
        }
    }

    virtual size_t BlockSize() const { return m_class.blockSize; }

    virtual void FreeBlock(void* block) {
        MutexLock lock(m_lock);
        *static_cast<void**>(block) = m_freeList;
        m_freeList = block;
        --m_inUse;
        ++m_free;
    }

    // Null when a new page could not be made.
    void* AllocBlock(bool clear) {
        MutexLock lock(m_lock);
        if (!m_freeList && !AddPage()) return nullptr;
        void* block = m_freeList;
        m_freeList = *static_cast<void**>(block);
        ++m_inUse;
        --m_free;
        if (clear) std::memset(block, 0, m_class.blockSize);
        return block;
    }

    // Detaches up to `want` blocks from the head of the free list (making a
    // page when it is empty) as a chain in free-list order; answers how many,
    // 0 when a new page could not be made.
    int32_t TakeChain(int32_t want, void** head) {
        MutexLock lock(m_lock);
        if (!m_freeList && !AddPage()) return 0;
        void* first = m_freeList;
        void* last = first;
        int32_t n = 1;
        while (n < want) {
            void* next = *static_cast<void**>(last);
            if (!next) break;
            last = next;
            ++n;
        }
        m_freeList = *static_cast<void**>(last);
        *static_cast<void**>(last) = nullptr;
        m_inUse += n;
        m_free -= n;
        *head = first;
        return n;
    }

    // Puts a chain of n blocks back in front of the free list, in its order.
    void GiveChain(void* head, void* last, int32_t n) {
        MutexLock lock(m_lock);
        *static_cast<void**>(last) = m_freeList;
        m_freeList = head;
        m_inUse -= n;
        m_free += n;
    }

    int Index() const { return m_index; }

    int64_t FreeBytes() {
        MutexLock lock(m_lock);
        return static_cast<int64_t>(m_free) * static_cast<int64_t>(m_class.blockSize);
    }

    size_t PageSize() const { return m_class.pageSize; }

private:
    // Bucket lock held. The page is a large block whose first 16 bytes are
    // {next page, owning bucket}; its blocks are chained so that the one at
    // the highest address is handed out first.
    bool AddPage() {
        char* page = static_cast<char*>(AllocPageLarge(m_class.pageSize));
        if (!page) return false;
        std::memset(page, kPageFill, m_class.pageSize);
        void** link = reinterpret_cast<void**>(page);
        link[0] = m_pages;
        link[1] = this;
        uintptr_t pageStart = reinterpret_cast<uintptr_t>(page);
        {
            MutexLock lock(ManagerLock());
            if (!RegistryInsert(pageStart, pageStart + m_class.pageSize - 1)) {
                // The page's bytes stay in their region.
                ForgetLarge(g_LargeBlocks.Find(page), page);
                return false;
            }
        }
        uintptr_t align = m_class.blockSize;
        uintptr_t first = (pageStart + kPageHeaderSize + align - 1) & ~(align - 1);
        for (int32_t i = 0; i < m_class.blocksPerPage; ++i) {
            void** block = reinterpret_cast<void**>(first + static_cast<uintptr_t>(i) * align);
            *block = m_freeList;
            m_freeList = block;
        }
        m_pages = page;
        m_free += m_class.blocksPerPage;
        return true;
    }

    BucketClass m_class;
    int m_index;
    void* m_pages = nullptr;
    void* m_freeList = nullptr;
    int32_t m_inUse = 0;
    int32_t m_free = 0;
    Mutex* m_lock = nullptr;
};

std::atomic<MemoryBucket**> g_Buckets{nullptr};

// The registry and the eight buckets, made by the first bucket request.
MemoryBucket** Buckets() {
    MemoryBucket** buckets = g_Buckets.load(std::memory_order_acquire);
    if (buckets) return buckets;
    MutexLock lock(ManagerLock());
    buckets = g_Buckets.load(std::memory_order_relaxed);
    if (buckets) return buckets;
    void* table = std::malloc(sizeof(MemoryBucket*) * kBucketCount);
    void* objects = std::malloc(sizeof(MemoryBucket) * kBucketCount);
    if (!table || !objects || !RegistryCreate()) {
        std::free(table);
        std::free(objects);
        return nullptr;
    }
    buckets = static_cast<MemoryBucket**>(table);
    for (int i = 0; i < kBucketCount; ++i) {
        buckets[i] = new (static_cast<MemoryBucket*>(objects) + i) MemoryBucket(kClasses[i], i);
        buckets[i]->Init();
    }
    g_Buckets.store(buckets, std::memory_order_release);
    return buckets;
}

MemoryBucket* BucketOf(const void* block) {
    uintptr_t page = RegistryFindPage(block);
    return page ? reinterpret_cast<MemoryBucket**>(page)[1] : nullptr;
}

// Each thread keeps a few free blocks of each class up to 512 bytes in a chain
// of its own, so that most allocations and releases take no lock: it takes
// blocks from its bucket a batch at a time and gives a batch back when it
// holds too many. A thread's blocks go back to their buckets when it ends, and
// to the calling thread's on the free-byte figure and the free-list check.
constexpr int kCachedClasses = 7;
constexpr int32_t kCacheBatch = 32;
constexpr int32_t kCacheLimit = 2 * kCacheBatch;

enum : uint8_t { kCacheUnused = 0, kCacheLive = 1, kCacheGone = 2 };

struct ThreadCache {
    void* heads[kCachedClasses];
    int32_t counts[kCachedClasses];
    uint8_t state;
};
// Trivially destructible, so it is usable until the thread's very end; the
// owner below hands its blocks back and marks it gone.
thread_local constinit ThreadCache t_cache{};

void CacheGiveBack(ThreadCache& cache, int index, MemoryBucket* bucket) {
    void* head = cache.heads[index];
    if (!head) return;
    void* last = head;
    while (void* next = *static_cast<void**>(last)) last = next;
    bucket->GiveChain(head, last, cache.counts[index]);
    cache.heads[index] = nullptr;
    cache.counts[index] = 0;
}

void CacheFlush(ThreadCache& cache) {
    MemoryBucket** buckets = g_Buckets.load(std::memory_order_acquire);
    if (!buckets) return;
    for (int i = 0; i < kCachedClasses; ++i) CacheGiveBack(cache, i, buckets[i]);
}

struct ThreadCacheOwner {
    ~ThreadCacheOwner() {
        CacheFlush(t_cache);
        t_cache.state = kCacheGone;
    }
};
thread_local ThreadCacheOwner t_cacheOwner;

// The calling thread's cache, or null once its thread is ending.
inline ThreadCache* LiveCache() {
    ThreadCache& cache = t_cache;
    if (cache.state == kCacheLive) [[likely]]
        return &cache;
    if (cache.state == kCacheGone) return nullptr;
    // First use on this thread: registers the owner's clean-up at thread end.
    ThreadCacheOwner* owner = &t_cacheOwner;
    asm volatile("" : : "r"(owner) : "memory");
    cache.state = kCacheLive;
    return &cache;
}

// A block of a cached class; null when no page could be made.
void* CacheAlloc(MemoryBucket* bucket, bool clear) {
    ThreadCache* cache = LiveCache();
    if (!cache) return bucket->AllocBlock(clear);
    int index = bucket->Index();
    void* block = cache->heads[index];
    if (!block) {
        int32_t n = bucket->TakeChain(kCacheBatch, &block);
        if (n == 0) return nullptr;
        cache->counts[index] = n;
    }
    cache->heads[index] = *static_cast<void**>(block);
    --cache->counts[index];
    if (clear) std::memset(block, 0, kClasses[index].blockSize);
    return block;
}

// Keeps a released block of a cached class; false once the thread is ending.
bool CacheRelease(MemoryBucket* bucket, void* block) {
    ThreadCache* cache = LiveCache();
    if (!cache) return false;
    int index = bucket->Index();
    *static_cast<void**>(block) = cache->heads[index];
    cache->heads[index] = block;
    if (++cache->counts[index] > kCacheLimit) {
        // The most recent batch stays; the older blocks go back.
        void* last = block;
        for (int32_t i = 1; i < kCacheBatch; ++i) last = *static_cast<void**>(last);
        void* rest = *static_cast<void**>(last);
        *static_cast<void**>(last) = nullptr;
        void* restLast = rest;
        while (void* next = *static_cast<void**>(restLast)) restLast = next;
        bucket->GiveChain(rest, restLast, cache->counts[index] - kCacheBatch);
        cache->counts[index] = kCacheBatch;
    }
    return true;
}

// Core allocation; on failure answers null and the size to report.
void* AllocCore(size_t size, bool clear, size_t* failedSize) {
    if (g_BucketsEnabled.load(std::memory_order_relaxed)) {
        int index = ClassIndex(size);
        if (index >= 0) {
            if (MemoryBucket** buckets = Buckets()) {
                void* block = index < kCachedClasses ? CacheAlloc(buckets[index], clear)
                                                     : buckets[index]->AllocBlock(clear);
                if (block) return block;
                *failedSize = buckets[index]->PageSize();
                return nullptr;
            }
        }
    }
    void* block = AllocLarge(size, clear);
    if (!block) *failedSize = size;
    return block;
}

// Called with no bucket or manager lock held.
void ReportFailure(size_t size) {
    MemoryManager::DumpMemory(nullptr, nullptr, 0);
    Platform_RaiseError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                        static_cast<unsigned long long>(size));
}

// Release of a block whose stripe is held.
void Release(void* block) {
    if (MemoryBucket* bucket = BucketOf(block)) {
        bucket->FreeBlock(block);
        return;
    }
    void* raw = block;  // a block that never came from the manager goes back as it is
    void* base = nullptr;
    size_t mapped = 0;
    {
        MutexLock lock(ManagerLock());
        if (BlockTable::Record* r = g_LargeBlocks.Find(block)) {
            raw = ForgetLarge(r, block);
            mapped = static_cast<size_t>(static_cast<LargeHeader*>(raw)->reserved);
        } else if (BlockTable::Record* a = g_AlignedBlocks.Find(block)) {
            base = BlockTable::Reveal(a->value);
            g_AlignedBlocks.Erase(a);
            if (BlockTable::Record* r = g_LargeBlocks.Find(base)) {
                raw = ForgetLarge(r, base);
                mapped = static_cast<size_t>(static_cast<LargeHeader*>(raw)->reserved);
                base = nullptr;
            }
        }
    }
    if (base) {
        if (MemoryBucket* bucket = BucketOf(base)) bucket->FreeBlock(base);
        return;
    }
    ReturnLarge(raw, mapped);
}

// Usable bytes of a block whose stripe is held; false when it is not ours.
bool UsableSize(void* block, size_t* usable) {
    if (MemoryBucket* bucket = BucketOf(block)) {
        *usable = bucket->BlockSize();
        return true;
    }
    MutexLock lock(ManagerLock());
    if (BlockTable::Record* r = g_LargeBlocks.Find(block)) {
        *usable = r->value;
        return true;
    }
    BlockTable::Record* a = g_AlignedBlocks.Find(block);
    if (!a) return false;
    void* base = BlockTable::Reveal(a->value);
    size_t distance = static_cast<size_t>(static_cast<char*>(block) - static_cast<char*>(base));
    if (BlockTable::Record* r = g_LargeBlocks.Find(base)) {
        *usable = r->value - distance;
        return true;
    }
    MemoryBucket* bucket = BucketOf(base);
    if (!bucket) return false;
    *usable = bucket->BlockSize() - distance;
    return true;
}

}  // namespace

void MemoryManager::Init() {
    ManagerLock();
#ifndef ZENTRIK_MM_NO_BUCKETS
    g_BucketsEnabled.store(true, std::memory_order_relaxed);
#endif
}

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    size_t failedSize = 0;
    void* block = AllocCore(size, clear, &failedSize);
    if (!block) ReportFailure(failedSize);
    return block;
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char*, int) {
    if (size == 0 || size > SIZE_MAX - (alignment - 1)) return nullptr;
    size_t failedSize = 0;
    char* base = static_cast<char*>(AllocCore(size + alignment - 1, false, &failedSize));
    if (!base) return nullptr;
    uintptr_t b = reinterpret_cast<uintptr_t>(base);
    uintptr_t a = (b + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    if (a == b) return base;
    char* aligned = reinterpret_cast<char*>(a);
    uint32_t marker[2] = {kAlignedMarker, static_cast<uint32_t>(a - b) | kAlignedDistanceFlag};
    std::memcpy(aligned - sizeof marker, marker, sizeof marker);
    bool recorded;
    {
        MutexLock lock(ManagerLock());
        recorded = g_AlignedBlocks.Insert(aligned, BlockTable::Hide(base)) != nullptr;
    }
    if (!recorded) {
        Free(base);
        return nullptr;
    }
    return aligned;
}

void MemoryManager::Free(void* block) {
    if (!block) return;
    // A bucket block of a cached class goes to the thread's cache without a
    // lock. The stripe only orders a release against a resize of the same
    // block, which cannot be under way while the block is being released.
    if (MemoryBucket* bucket = BucketOf(block))
        if (bucket->Index() < kCachedClasses && CacheRelease(bucket, block)) return;
    MutexLock stripe(StripeFor(block));
    Release(block);
}

void* MemoryManager::Realloc(void* block, size_t size, const char* file, int line) {
    if (!block) return size == 0 ? nullptr : Alloc(size, file, line, true);
    size_t failedSize = 0;
    {
        MutexLock stripe(StripeFor(block));
        size_t oldSize = 0;
        if (!UsableSize(block, &oldSize)) {
            Platform_Log("Why are we reallocing a block that we didn't alloc?!\n");
            std::abort();
        }
        if (oldSize == size) return block;
        if (size == 0) {
            Release(block);
            return nullptr;
        }
        if (void* fresh = AllocCore(size, true, &failedSize)) {
            std::memcpy(fresh, block, oldSize < size ? oldSize : size);
            Release(block);
            return fresh;
        }
    }
    // Reported with the stripe released: the report may allocate and release.
    ReportFailure(failedSize);
    return nullptr;
}

void* MemoryManager::Resize(void* block, size_t size, const char* file, int line) {
    if (block && !BucketOf(block)) {
        MutexLock stripe(StripeFor(block));
        if (void* resized = ResizeLarge(block, size)) return resized;
    }
    return Realloc(block, size, file, line);
}

void MemoryManager::SetLength(void** pointer, size_t size, const char* file, int line) {
    *pointer = Realloc(*pointer, size, file, line);
}

void* MemoryManager::New(size_t size) { return Alloc(size, __FILE__, __LINE__, true); }

void* MemoryManager::NewNoThrow(size_t size) noexcept {
    try {
        return New(size);
    } catch (...) {
        return nullptr;
    }
}

void MemoryManager::Delete(void* block) { Free(block); }

void* MemoryManager::Malloc(size_t size) { return Alloc(size, kManagerSource, __LINE__, false); }

void* MemoryManager::Calloc(size_t count, size_t size) {
    size_t bytes;
    // A product that does not fit is reported as the largest size.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        ReportFailure(SIZE_MAX);
        return nullptr;
    }
    return Alloc(bytes, kManagerSource, __LINE__, true);
}

void* MemoryManager::CRealloc(void* block, size_t size) { return Realloc(block, size, kManagerSource, __LINE__); }

void MemoryManager::CFree(void* block) { Free(block); }

char* MemoryManager::StrDup(const char* text) {
    size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Alloc(bytes, __FILE__, __LINE__, false));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

size_t MemoryManager::BlockLength(void* block) {
    if (!block) return 0;
    MutexLock stripe(StripeFor(block));
    size_t length = 0;
    return UsableSize(block, &length) ? length : 0;
}

bool MemoryManager::IsAllocated(void* block) {
    if (!block) return false;
    MutexLock lock(ManagerLock());
    if (g_LargeBlocks.Find(block)) return true;
    BlockTable::Record* a = g_AlignedBlocks.Find(block);
    return a && g_LargeBlocks.Find(BlockTable::Reveal(a->value));
}

int64_t MemoryManager::GetBucketFreeBytes() {
    if (t_cache.state == kCacheLive) CacheFlush(t_cache);
    int64_t bytes = 0;
    if (MemoryBucket** buckets = g_Buckets.load(std::memory_order_acquire))
        for (int i = 0; i < kBucketCount; ++i) bytes += buckets[i]->FreeBytes();
    const PlatformReportHooks& hooks = Platform_GetReportHooks();
    return bytes + (hooks.pooledFreeBytes ? hooks.pooledFreeBytes() : 0);
}

void MemoryManager::DumpMemory(DumpCallback callback, void* user, int flags) {
    // No manager lock is held here: the figures take the bucket locks, and the
    // callback and the log may allocate and release (stripe locks come first).
    // The runtime's figures when it installed them, else the allocator's own.
    int64_t totalUsed = 0, freeBytes = 0, peakUsage = 0;
    if (const auto figures = Platform_GetReportHooks().memoryFigures) {
        figures(&totalUsed, &freeBytes, &peakUsage);
    } else {
        const Stats stats = GetStats();
        totalUsed = stats.bytesInUse;
        freeBytes = GetBucketFreeBytes();
        peakUsage = stats.peakBytes;
    }
    const struct {
        const char* name;
        int64_t value;
        const char* text;
    } figures[] = {
        {"totalUsed", totalUsed, "Total memory used = %lld (0x%08llx) bytes %.2fMB\n"},
        {"free", freeBytes, "Free memory = %lld (0x%08llx) bytes %.2fMB\n"},
        {"peakUsage", peakUsage, "Peak memory used = %lld (0x%08llx) bytes %.2fMB\n"},
    };
    if (callback)
        for (const auto& f : figures)
            if (f.value != 0) callback(user, f.name, f.value);
    if (flags & 1) return;
    for (const auto& f : figures)
        if (f.value != 0)
            Platform_Log(f.text, static_cast<long long>(f.value), static_cast<unsigned long long>(f.value),
                         static_cast<double>(f.value) / 1024.0 / 1024.0);
}

MemoryManager::Stats MemoryManager::GetStats() {
    MutexLock lock(ManagerLock());
    return {g_BytesInUse, g_PeakBytes, g_LiveBlocks};
}

int64_t MemoryManager::CheckBuckets() {
    if (t_cache.state == kCacheLive) CacheFlush(t_cache);
    g_BucketCheckCounter.store(0, std::memory_order_relaxed);
    if (MemoryBucket** buckets = g_Buckets.load(std::memory_order_acquire))
        for (int i = 0; i < kBucketCount; ++i) buckets[i]->CheckFreeList();
    return g_BucketCheckCounter.load(std::memory_order_relaxed);
}
