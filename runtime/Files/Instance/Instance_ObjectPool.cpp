// The pool of 16-byte value cells that member maps draw from.
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_ObjectPool.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include <cstring>

// Hands out 16-byte value cells cut from large chunks and takes them back along two routes. Alloc
// pops the pool's free list under the lock, adding a chunk when the list is empty. ReturnCell
// touches neither that list nor its counters: it chains the cell on a collector release list or on
// the global return list. TryFree alone puts a cell back on the free list.
RValuePool g_RValuePool;
RValue* g_RValueReturnList = nullptr;
int32_t g_RValueReturnCount = 0;

// ---------------------------------------------------------------------------
// Cell pool

// A chunk: its link in a 16-byte header, then the cells.
struct RValuePool::Chunk {
    Chunk* m_next;
    uint64_t m_pad;
    RValue m_cells[CELLS_PER_CHUNK];
};
// 16 + 16 * 65535 is 1,048,576 bytes, so a chunk with its header fills exactly 1 MiB.
static_assert(sizeof(RValuePool::Chunk) == 16 + 16 * 65535, "chunk layout");

namespace {

// The link of a free or returned cell is kept in its payload.
inline RValue*& NextCell(RValue* cell) { return *reinterpret_cast<RValue**>(cell); }

bool ChunkContains(const RValuePool::Chunk* chunk, const void* block) {
    auto* p = static_cast<const char*>(block);
    auto* first = reinterpret_cast<const char*>(chunk->m_cells);
    return p >= first && p < first + sizeof(chunk->m_cells);
}

}  // namespace

void RValuePool::Init(RValuePool* pool) {
    // An existing lock is kept on a repeated call, while the lists and counts start over.
    if (!pool->m_lock) {
        auto* mutex = static_cast<Mutex*>(MemoryManager::New(sizeof(Mutex)));
        Mutex::Init(mutex, "BucketMutex");
        pool->m_lock = mutex;
    }
    pool->m_chunks = nullptr;
    pool->m_free = nullptr;
    pool->m_used = 0;
    pool->m_freeCount = 0;
}

RValue* RValuePool::Alloc(RValuePool* pool, bool clear) {
    if (!pool->m_lock) Init(pool);
    MutexLock lock(pool->m_lock);
    if (!pool->m_free) {
        auto* chunk = static_cast<Chunk*>(MemoryManager::AllocAligned(sizeof(Chunk), 16, __FILE__, __LINE__));
        std::memset(chunk, 0x78, sizeof(Chunk));
        chunk->m_next = pool->m_chunks;
        pool->m_chunks = chunk;
        // Links the cells in address order. From an empty list the free count becomes 65535, then
        // 65534 once the first cell is handed out below.
        for (int32_t i = 0; i < CELLS_PER_CHUNK - 1; ++i) NextCell(&chunk->m_cells[i]) = &chunk->m_cells[i + 1];
        NextCell(&chunk->m_cells[CELLS_PER_CHUNK - 1]) = nullptr;
        pool->m_free = chunk->m_cells;
        pool->m_freeCount += CELLS_PER_CHUNK;
    }
    RValue* cell = pool->m_free;
    pool->m_free = NextCell(cell);
    ++pool->m_used;
    --pool->m_freeCount;
    // Without clear, the payload still holds the free-list link, so the caller must write the cell
    // before reading it.
    if (clear) {
        cell->v64 = 0;
        cell->flags = 0;
        cell->kind = 0;
    }
    return cell;
}

void RValuePool::ReturnCell(RValue* cell, GCReleaseList* list) {
    if (list) {
        // The collector thread chains cells here: the list keeps its own
        // count, added to the return count when the main thread splices it.
        NextCell(cell) = list->m_cellHead;
        // The first cell pushed stays last in the chain, so it is recorded as the tail only while
        // the list is empty.
        if (!list->m_cellHead) list->m_cellTail = cell;
        list->m_cellHead = cell;
        ++list->m_cellCount;
    } else {
        NextCell(cell) = g_RValueReturnList;
        g_RValueReturnList = cell;
        ++g_RValueReturnCount;
    }
}

int64_t RValuePool::GetFreeBytes() {
    // Cells still chained on a release list are not counted until they are spliced. With 100 free
    // and 20 returned cells this gives 1920.
    return (static_cast<int64_t>(g_RValuePool.m_freeCount) + g_RValueReturnCount) * 16;
}

void RValuePool::Validate(RValuePool* pool) {
    if (!pool->m_lock) return;
    MutexLock lock(pool->m_lock);
    // Each free cell may be compared with every chunk, all under the lock, so the cost grows with
    // both counts.
    for (RValue* cell = pool->m_free; cell; cell = NextCell(cell)) {
        bool inside = false;
        for (const Chunk* chunk = pool->m_chunks; chunk && !inside; chunk = chunk->m_next)
            inside = ChunkContains(chunk, cell);
        if (!inside) {
            RuntimeError_Show("Value cell pool is corrupt: a free cell lies outside every chunk", true);
            return;
        }
    }
}

// False leaves the block untouched. Only the address range is tested, so the block must be the
// start of a cell in use.
bool RValuePool::TryFree(RValuePool* pool, void* block) {
    if (!pool->m_lock || !block) return false;
    MutexLock lock(pool->m_lock);
    for (const Chunk* chunk = pool->m_chunks; chunk; chunk = chunk->m_next) {
        if (!ChunkContains(chunk, block)) continue;
        auto* cell = static_cast<RValue*>(block);
        NextCell(cell) = pool->m_free;
        pool->m_free = cell;
        --pool->m_used;
        ++pool->m_freeCount;
        return true;
    }
    return false;
}
