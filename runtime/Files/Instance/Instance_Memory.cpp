#include "Instance/Instance_Memory.h"

#include "Instance/Instance_Class.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

InstanceArena::InstanceArena(size_t slotBytes) : m_slotBytes((slotBytes + 63) & ~size_t{63}) {}

InstanceArena::~InstanceArena() {
    for (void* chunk : m_chunks) std::free(chunk);
}

void* InstanceArena::Alloc() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (FreeSlot* slot = m_free) {
        m_free = slot->next;
        return slot;
    }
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

#if !defined(__SANITIZE_ADDRESS__)
// Made on first use and never destroyed: instances may be freed late in the
// process's exit.
InstanceArena& Arena() {
    static InstanceArena* arena = new InstanceArena(sizeof(CInstance));
    return *arena;
}
#endif

}  // namespace

void* Instance_AllocMemory(size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    return ::operator new(size, std::align_val_t{alignof(CInstance)});
#else
    InstanceArena& arena = Arena();
    void* block = size <= arena.SlotBytes() ? arena.Alloc() : nullptr;
    if (!block) throw std::bad_alloc();
    return block;
#endif
}

void Instance_FreeMemory(void* block) {
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(block, std::align_val_t{alignof(CInstance)});
#else
    Arena().Free(block);
#endif
}
