// The engine's global allocation and release functions: every object created
// with new comes from MemoryManager and goes back to it.
#include "MemoryManager.h"
#include <new>

// Referenced from MemoryManager.cpp so that these replacements are always
// linked in with the allocator.
extern const int g_MemoryManagerGlobalNew = 1;

namespace {
// operator new never answers null for a size of 0, so it asks for one byte.
void* NewOrThrow(std::size_t size) {
    void* block = MemoryManager::New(size ? size : 1);
    // Off the main thread a failure is logged and flagged, and New answers null.
    if (!block) throw std::bad_alloc();
    return block;
}

void* NewAligned(std::size_t size, std::align_val_t alignment) noexcept {
    return MemoryManager::AllocAligned(size ? size : 1, static_cast<std::size_t>(alignment), __FILE__, __LINE__);
}

void* NewAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void* block = NewAligned(size, alignment);
    if (!block) throw std::bad_alloc();
    return block;
}
}  // namespace

void* operator new(std::size_t size) { return NewOrThrow(size); }
void* operator new[](std::size_t size) { return NewOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemoryManager::NewNoThrow(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return MemoryManager::NewNoThrow(size ? size : 1); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(size, alignment);
}

void operator delete(void* block) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block) noexcept { MemoryManager::Delete(block); }
void operator delete(void* block, std::size_t) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block, std::size_t) noexcept { MemoryManager::Delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MemoryManager::Delete(block); }
void operator delete(void* block, std::align_val_t) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { MemoryManager::Delete(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { MemoryManager::Delete(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager::Delete(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager::Delete(block); }
