// The engine's one allocator: size-class buckets for small blocks, guarded
// large blocks for everything else. Any thread may call it.
#pragma once
#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    static void* AllocAligned(size_t size, size_t alignment, const char* file, int line);
    static void* Realloc(void* block, size_t size, const char* file, int line);
    static void SetLength(void** pointer, size_t size, const char* file, int line);
    // Realloc for growing arrays of cells that move as plain bytes: a large
    // block resized to a large size keeps its contents, maybe its address,
    // and only the bytes past the old size are cleared (no new block, copy
    // and release); every other case is Realloc.
    static void* Resize(void* block, size_t size, const char* file, int line);
    static void Free(void* block);

    // Global allocation and release (object creation and deletion).
    static void* New(size_t size);
    static void* NewNoThrow(size_t size) noexcept;
    static void Delete(void* block);

    // Hooks for C libraries (JSON).
    static void* Malloc(size_t size);
    static void* Calloc(size_t count, size_t size);
    static void* CRealloc(void* block, size_t size);
    static void CFree(void* block);

    static char* StrDup(const char* text);
    static bool IsAllocated(void* block);
    // The length of a block the manager handed out (what was asked for a
    // large block, the class size of a bucket block); 0 for null or a block
    // that is not the manager's.
    static size_t BlockLength(void* block);
    static int64_t GetBucketFreeBytes();

    using DumpCallback = void (*)(void* user, const char* name, int64_t value);
    static void DumpMemory(DumpCallback callback, void* user, int flags);

    static void Init();

    // Large-block statistics: bytes in use (sum of live large-block lengths,
    // bucket pages included), the highest value that ever reached, and the
    // number of live large blocks. Bucket blocks are not counted.
    struct Stats {
        int64_t bytesInUse;
        int64_t peakBytes;
        int64_t liveBlocks;
    };
    static Stats GetStats();

    // Runs every bucket's free-list check; answers the number of free blocks
    // found inside their bucket's pages (the process-wide check counter).
    static int64_t CheckBuckets();
};

#define MM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_CALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_REALLOC(block, size) MemoryManager::Realloc((block), (size), __FILE__, __LINE__)
#define MM_FREE(block) MemoryManager::Free(block)
#define MM_RESIZE(block, size) MemoryManager::Resize((block), (size), __FILE__, __LINE__)
