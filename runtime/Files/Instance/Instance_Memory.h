// Where instances live. The per-frame walks read a line or two of every
// instance; with instances spread over small pages nearly every one of them
// also missed the address translation cache at 100,000 instances. Instances
// are carved in order from 2 MB chunks advised onto huge pages, so the ones
// made together sit together; freed slots are reused first.
#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

class InstanceArena {
public:
    // Slots of `slotBytes` (rounded up to a cache line), 64-byte aligned.
    explicit InstanceArena(size_t slotBytes);
    ~InstanceArena();
    InstanceArena(const InstanceArena&) = delete;
    InstanceArena& operator=(const InstanceArena&) = delete;

    // A free slot; null when no chunk can be had. Any thread.
    void* Alloc();
    // Gives back a slot from Alloc. Any thread (the collector frees
    // instances on its own).
    void Free(void* slot);

    size_t SlotBytes() const { return m_slotBytes; }
    static constexpr size_t kChunkBytes = size_t{2} << 20;

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    std::mutex m_lock;
    size_t m_slotBytes;
    std::vector<void*> m_chunks;
    FreeSlot* m_free = nullptr;
    char* m_bump = nullptr;
    char* m_bumpEnd = nullptr;
};

// The memory of one CInstance (its operator new and delete), placed in a
// 64-byte aligned slot so that the instance's first hot line
// (Instance_HotLine) starts a cache line. Under the address sanitizer
// instances come from the ordinary heap, so its checks still see each one.
void* Instance_AllocMemory(size_t size);
void Instance_FreeMemory(void* block);
