// Provisional allocator: large blocks only, replaced by the full manager.
#include "MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <new>

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    return clear ? std::calloc(1, size) : std::malloc(size);
}
void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char*, int) {
    if (size == 0) return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* MemoryManager::Realloc(void* block, size_t size, const char*, int) {
    if (size == 0) { std::free(block); return nullptr; }
    return std::realloc(block, size);
}
void MemoryManager::SetLength(void** p, size_t size, const char* f, int l) { *p = Realloc(*p, size, f, l); }
void MemoryManager::Free(void* block) { std::free(block); }
void* MemoryManager::New(size_t size) { return size ? std::calloc(1, size) : nullptr; }
void* MemoryManager::NewNoThrow(size_t size) noexcept { return New(size); }
void MemoryManager::Delete(void* block) { Free(block); }
void* MemoryManager::Malloc(size_t size) { return Alloc(size, __FILE__, __LINE__, false); }
void* MemoryManager::Calloc(size_t c, size_t s) { return Alloc(c * s, __FILE__, __LINE__, true); }
void* MemoryManager::CRealloc(void* b, size_t s) { return Realloc(b, s, __FILE__, __LINE__); }
void MemoryManager::CFree(void* b) { Free(b); }
char* MemoryManager::StrDup(const char* t) {
    size_t n = std::strlen(t) + 1;
    char* p = static_cast<char*>(Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(p, t, n);
    return p;
}
bool MemoryManager::IsAllocated(void*) { return false; }
int64_t MemoryManager::GetBucketFreeBytes() { return 0; }
void MemoryManager::DumpMemory(DumpCallback, void*, int) {}
void MemoryManager::Init() {}
