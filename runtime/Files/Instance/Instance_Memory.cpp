/*
 * Supplies the memory of instances as equal slots, taking returned slots first and otherwise
 * cutting the next one from a 2 MB chunk. Instance_AllocMemory and Instance_FreeMemory share one
 * arena for the whole process and shift each block by the same offset, so a block has to go back
 * through the matching function. The free list, the chunk list and the cutting position change
 * only under the arena's mutex.
 */
#include "Instance/Instance_Memory.h"

#include "Instance/Instance_Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

// Rounds up to a multiple of 64: 200 becomes 263 & ~63 = 256, while 256 stays 256.
InstanceArena::InstanceArena(size_t slotBytes) : m_slotBytes((slotBytes + 63) & ~size_t{63}) {}

InstanceArena::~InstanceArena() {
    for (void* chunk : m_chunks) std::free(chunk);
}

void* InstanceArena::Alloc() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (FreeSlot* slot = m_free) {
        // The link lies in the slot's own first bytes, so it is read before the caller may
        // overwrite them.
        m_free = slot->next;
        return slot;
    }
    // Both pointers start null, so the first call gets a chunk as well. A tail too short for a
    // slot is left unused.
    if (m_bumpEnd - m_bump < static_cast<std::ptrdiff_t>(m_slotBytes)) {
        void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
        if (!chunk) return nullptr;
        try {
            m_chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            std::free(chunk);
            return nullptr;
        }
        // Asked before the pages are first touched, so they fault in whole.
        madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
        m_bump = static_cast<char*>(chunk);
        m_bumpEnd = m_bump + kChunkBytes;
    }
    void* slot = m_bump;
    m_bump += m_slotBytes;
    return slot;
}

void InstanceArena::Free(void* slot) {
    if (!slot) return;
    std::lock_guard<std::mutex> hold(m_lock);
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = m_free;
    m_free = freed;
}

namespace {

// Where in its slot an instance starts, so that its first hot line
// (Instance_HotLine) starts a cache line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kHotLineAt = offsetof(CInstance, m_Instflags) - sizeof(uint32_t);
#pragma GCC diagnostic pop
// With the hot line at 72 this gives 64 - 8 = 56, and 56 + 72 = 128 starts a line; the outer
// modulo turns 64 into 0.
constexpr size_t kPlacement = (64 - kHotLineAt % 64) % 64;
constexpr std::align_val_t kSlotAlignment{64};

#if !defined(__SANITIZE_ADDRESS__)
// Made on first use and never destroyed: instances may be freed late in the
// process's exit.
InstanceArena& Arena() {
    static InstanceArena* arena = new InstanceArena(sizeof(CInstance) + kPlacement);
    return *arena;
}
#endif

}  // namespace

void* Instance_AllocMemory(size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<char*>(::operator new(size + kPlacement, kSlotAlignment)) + kPlacement;
#else
    InstanceArena& arena = Arena();
    // A size that does not fit the slot is refused with bad_alloc instead of running into the next
    // slot.
    void* block = size + kPlacement <= arena.SlotBytes() ? arena.Alloc() : nullptr;
    if (!block) throw std::bad_alloc();
    return static_cast<char*>(block) + kPlacement;
#endif
}

void Instance_FreeMemory(void* block) {
    // Tested before the offset is subtracted, which would turn null into a non-null address.
    if (!block) return;
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(static_cast<char*>(block) - kPlacement, kSlotAlignment);
#else
    Arena().Free(static_cast<char*>(block) - kPlacement);
#endif
}
